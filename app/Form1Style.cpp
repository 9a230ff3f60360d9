// The Image page's render style, the zoom of its result view, Export and Copy.
#include "app/TForm1.h"

#include "app/ArtScrollView.h"
#include "app/DialogSeam.h"
#include "common/SafeFile.h"
#include "output/HtmlWriter.h"
#include "output/OutputTypes.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>

namespace {

// Sets the Qt object name and returns the same pointer, so a widget can be created, named and
// stored in a single expression.
template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// The types Export offers, in the order of its filter.
struct ExportType {
    // Filter is the label shown in the dialog's list. Pattern is the glob whose text after the
    // leading "*" becomes the extension of the proposed file name.
    const char* Filter;
    const char* Pattern;
    const char* Type; // the output type's -f name
};
// A row's position here matches the index of the dialog's selected filter, which is how
// MExportClick maps a choice back to its Type. Each row must keep its Filter, Pattern and Type
// together.
constexpr ExportType ExportTypes[] = {
    {"PNG Image (*.png)", "*.png", "png"},   {"JPEG Image (*.jpg)", "*.jpg", "jpg"},
    {"BMP Image (*.bmp)", "*.bmp", "bmp"},   {"GIF Image (*.gif)", "*.gif", "gif"},
    {"HTML Files (*.htm)", "*.htm", "html"}, {"SVG Drawing (*.svg)", "*.svg", "svg"},
    {"ANSI Text (*.ans)", "*.ans", "ansi"},  {"UTF-8 Text (*.txt)", "*.txt", "utf8"},
};

// Joins the rows as label|pattern pairs, all separated by "|", for example "PNG Image
// (*.png)|*.png|JPEG Image (*.jpg)|*.jpg|..." for every row in table order.
QString ExportFilter() {
    QStringList entries;
    for (const ExportType& type : ExportTypes)
        entries << QString::fromLatin1(type.Filter) + QLatin1Char('|') +
                       QString::fromLatin1(type.Pattern);
    return entries.join(QLatin1Char('|'));
}

} // namespace

void TForm1::BuildStyleControls(QBoxLayout* row) {
    QWidget* parent = row->parentWidget();
    LabelStyle = Named(new QLabel(QStringLiteral("Style:"), parent), "LabelStyle");
    ComboBoxStyle = Named(new QComboBox(parent), "ComboBoxStyle");
    // The combo's item positions follow the order of tg::ArtStyles(), and the first style is
    // preselected.
    for (const tg::ArtStyle& style : tg::ArtStyles())
        ComboBoxStyle->addItem(QString::fromLatin1(style.Label));
    ComboBoxStyle->setCurrentIndex(0);
    CheckBoxInvert = Named(new QCheckBox(QStringLiteral("Invert"), parent), "CheckBoxInvert");
    CheckBoxGrayscale =
        Named(new QCheckBox(QStringLiteral("Grayscale"), parent), "CheckBoxGrayscale");
    CheckBoxFgOnly =
        Named(new QCheckBox(QStringLiteral("Foreground only"), parent), "CheckBoxFgOnly");
    LabelDither = Named(new QLabel(QStringLiteral("Dithering:"), parent), "LabelDither");
    ComboBoxDither = Named(new QComboBox(parent), "ComboBoxDither");
    // The positions of these three items are the indexes that StyleControls turns into a
    // tg::DitherMode.
    ComboBoxDither->addItems(
        {QStringLiteral("none"), QStringLiteral("ordered"), QStringLiteral("diffusion")});
    row->addSpacing(12);
    row->addWidget(LabelStyle);
    row->addWidget(ComboBoxStyle);
    row->addWidget(CheckBoxInvert);
    row->addWidget(CheckBoxGrayscale);
    row->addWidget(CheckBoxFgOnly);
    row->addWidget(LabelDither);
    row->addWidget(ComboBoxDither);

    // The zoom's keys on the Image page.
    const auto action = [this](const char* name, std::initializer_list<QKeySequence> keys) {
        auto* act = Named(new QAction(TabSheetImage), name);
        act->setShortcuts(QList<QKeySequence>(keys));
        // With WidgetWithChildrenShortcut, the keys fire only while focus is on the Image page or
        // one of its children, so other pages can use the same keys.
        act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        TabSheetImage->addAction(act);
        return act;
    };
    // Both Ctrl++ and Ctrl+= zoom in, so the key works with or without Shift on layouts where +
    // and = share a key.
    QAction* zoomIn = action("ImageZoomIn", {QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                             QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoomOut = action("ImageZoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    QAction* zoomActual = action("ImageZoomActual", {QKeySequence(Qt::CTRL | Qt::Key_0)});
    QAction* zoomFit = action("ImageZoomFit", {QKeySequence(Qt::CTRL | Qt::Key_9)});
    connect(zoomIn, &QAction::triggered, ScrollBoxASCII, &ArtScrollView::ZoomIn);
    connect(zoomOut, &QAction::triggered, ScrollBoxASCII, &ArtScrollView::ZoomOut);
    connect(zoomActual, &QAction::triggered, ScrollBoxASCII, &ArtScrollView::ZoomActual);
    connect(zoomFit, &QAction::triggered, ScrollBoxASCII, &ArtScrollView::ZoomToFit);
    // The view's menu offers the same.
    ScrollBoxASCII->setContextMenuPolicy(Qt::ActionsContextMenu);
    zoomIn->setText(QStringLiteral("Zoom In"));
    zoomOut->setText(QStringLiteral("Zoom Out"));
    zoomActual->setText(QStringLiteral("100 %"));
    zoomFit->setText(QStringLiteral("Fit"));
    ScrollBoxASCII->addActions({zoomFit, zoomIn, zoomOut, zoomActual});

    // One dialog is kept for the form's life, so the filter chosen on the last Export is still
    // selected and picks the extension proposed next time.
    ExportDialog = Named(new QFileDialog(this), "ExportDialog");
    ExportDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    ExportDialog->setAcceptMode(QFileDialog::AcceptSave);
    ExportDialog->setFileMode(QFileDialog::AnyFile);
    SetFileFilter(*ExportDialog, ExportFilter());

    // QComboBox::activated fires only on a user's choice, while QCheckBox::toggled fires on
    // programmatic changes too. Each handler runs inside Guard.
    connect(ComboBoxStyle, &QComboBox::activated, this,
            [this] { Guard([this] { ComboBoxStyleChange(); }); });
    connect(CheckBoxInvert, &QCheckBox::toggled, this,
            [this] { Guard([this] { CheckBoxInvertClick(); }); });
    connect(CheckBoxGrayscale, &QCheckBox::toggled, this,
            [this] { Guard([this] { CheckBoxGrayscaleClick(); }); });
    connect(CheckBoxFgOnly, &QCheckBox::toggled, this,
            [this] { Guard([this] { CheckBoxFgOnlyClick(); }); });
    connect(ComboBoxDither, &QComboBox::activated, this,
            [this] { Guard([this] { ComboBoxDitherChange(); }); });
}

tg::StyleOptions TForm1::StyleControls() const {
    tg::StyleOptions options;
    options.Invert = CheckBoxInvert->isChecked();
    // The index is clamped to 0..2, so an empty combo's -1 becomes mode 0 instead of a value
    // outside the enum.
    options.Dither = tg::DitherMode(std::clamp(ComboBoxDither->currentIndex(), 0, 2));
    options.Grayscale = CheckBoxGrayscale->isChecked();
    // Cell backgrounds are drawn unless "Foreground only" is ticked.
    options.CellBack = !CheckBoxFgOnly->isChecked();
    return options;
}

// Each style control's handler only re-renders the art with the current settings. The five
// handlers differ only in their trigger.
void TForm1::ComboBoxStyleChange() {
    RenderArt();
}

void TForm1::CheckBoxInvertClick() {
    RenderArt();
}

void TForm1::CheckBoxGrayscaleClick() {
    RenderArt();
}

void TForm1::CheckBoxFgOnlyClick() {
    RenderArt();
}

void TForm1::ComboBoxDitherChange() {
    RenderArt();
}

// The same lines and rendering font fill both the plain and the rich fields. Art is stored by
// address, so the document holds only as long as the form's Art does.
tg::ArtDocument TForm1::ExportDocument() {
    tg::ArtDocument document;
    document.Work = WorkView;
    document.Lines = ArtLines;
    document.Art = &Art;
    document.Back = BackColor;
    document.Font = RenderingFont();
    document.RichRows = ArtLines;
    document.RichFont = RenderingFont();
    return document;
}

void TForm1::MExportClick() {
    // Without rendered cells there is nothing to export, so the dialog is not opened.
    if (Art.Cells.empty())
        return;
    // A negative filter index becomes 0. With the HTML filter left selected, "*.htm".mid(1) passes
    // ".htm" to ReplaceExtension together with ImageFileName, or with "ascii" when no image is
    // named.
    const int index = std::max(0, SelectedFilterIndex(*ExportDialog));
    const QString proposed = ImageFileName.isEmpty() ? QStringLiteral("ascii") : ImageFileName;
    ExportDialog->selectFile(
        tg::ReplaceExtension(proposed, QString::fromLatin1(ExportTypes[index].Pattern).mid(1)));
    if (ExecModal(*ExportDialog) != QDialog::Accepted)
        return;
    const QString path = ExportDialog->selectedFiles().value(0);
    if (path.isEmpty())
        return;
    // The filter is read again after the dialog closes, because the user may have changed it. It
    // is clamped to 0..7 so it always indexes a table row.
    const int chosen =
        std::clamp(SelectedFilterIndex(*ExportDialog), 0, int(std::size(ExportTypes)) - 1);
    const tg::OutputType* type = tg::OutputTypeNamed(QString::fromLatin1(ExportTypes[chosen].Type));
    tg::ArtDocument document = ExportDocument();
    // The title is taken from the chosen path. The whole output is built in memory before
    // WriteFileAtomic is handed the bytes.
    document.Title = tg::TitleOf(path);
    tg::WriteFileAtomic(path, tg::BuildOutput(*type, document).Bytes);
}

void TForm1::ImageCopyClick() {
    // The plain text is always the lines joined with newlines, and HTML is added only when
    // rendered cells exist. setMimeData hands ownership of the QMimeData to the clipboard on both
    // paths.
    auto* data = new QMimeData;
    data->setText(ArtLines.join(QLatin1Char('\n')));
    if (Art.Cells.empty()) {
        QGuiApplication::clipboard()->setMimeData(data);
        return;
    }
    tg::HtmlPage page;
    // The page shows the art's foreground image when it has one, and the work view otherwise.
    page.Work = Art.Fg.isNull() ? WorkView : Art.Fg;
    page.Lines = ArtLines;
    page.Art = &Art;
    page.Back = BackColor;
    page.FontSize = FontSize;
    page.Title = ImageFileName;
    page.Caption = windowTitle();
    page.Site = QString();
    data->setHtml(tg::BuildHtml(page).join(QLatin1Char('\n')));
    QGuiApplication::clipboard()->setMimeData(data);
}

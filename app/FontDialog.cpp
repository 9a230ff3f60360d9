/*
 * A dialog that embeds Qt's font chooser as a plain child widget beside a colour button and
 * OK/Cancel, and holds a font and colour that change only on accept. SetFont stores HeldFont and
 * HeldColor and shows them. done keeps the chooser's font only if it differs from what was
 * offered, then offers the held values again, so a cancelled dialog reopens unchanged. TextTargets
 * pairs widgets with keys and English texts so SetTexts can relabel them through a lookup the
 * caller supplies. SetTextColor is a separate helper that sets one palette role of a widget.
 */
#include "app/FontDialog.h"

#include "app/DialogSeam.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

FontDialog::FontDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Font"));

    // Qt's chooser as a plain widget: its own buttons are hidden, ours accept.
    ChooserWidget = new QFontDialog(this);
    ChooserWidget->setObjectName(QStringLiteral("FontChooser"));
    ChooserWidget->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
    // The Widget flag lets the chooser sit inside this dialog's layout instead of opening its own
    // window.
    ChooserWidget->setWindowFlags(Qt::Widget);
    ChooserWidget->setSizeGripEnabled(false);
    // Escape in the chooser closes the chooser as a dialog of its own: it
    // closes this dialog instead, and the chooser stays in it.
    connect(ChooserWidget, &QDialog::finished, this, [this](int result) {
        ChooserWidget->setVisible(true);
        done(result);
    });

    ColorButtonWidget = new QPushButton(this);
    ColorButtonWidget->setObjectName(QStringLiteral("FontColorButton"));
    // Enter then reaches OK and does not open the colour dialog.
    ColorButtonWidget->setAutoDefault(false);
    ColorDialogWidget = new QColorDialog(this);
    ColorDialogWidget->setObjectName(QStringLiteral("FontColorDialog"));
    ColorDialogWidget->setOption(QColorDialog::DontUseNativeDialog, true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("FontButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ColorButtonWidget, &QPushButton::clicked, this, &FontDialog::ColorButtonClick);

    auto* colorRow = new QHBoxLayout;
    auto* colorLabel = new QLabel(QStringLiteral("Color:"), this);
    colorLabel->setBuddy(ColorButtonWidget);
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(ColorButtonWidget);
    colorRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ChooserWidget);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    // Starts from the default font and the colour HeldColor already holds.
    SetFont(QFont(), HeldColor);

    // The chooser's own labels and boxes carry no names: they are found by
    // the texts Qt gives them.
    const auto find = [this](const char* key, const QString& english, const QString& qtText) {
        for (QWidget* widget : ChooserWidget->findChildren<QWidget*>()) {
            const QVariant text =
                widget->property(qobject_cast<QGroupBox*>(widget) != nullptr ? "title" : "text");
            if (text.toString() == qtText) {
                TextTargets.append({QLatin1String(key), english, widget});
                return;
            }
        }
    };
    find("FontFamily", QStringLiteral("&Font"), QStringLiteral("&Font"));
    find("FontStyle", QStringLiteral("Font st&yle"), QStringLiteral("Font st&yle"));
    find("FontSize", QStringLiteral("&Size"), QStringLiteral("&Size"));
    find("FontEffects", QStringLiteral("Effects"), QStringLiteral("Effects"));
    find("FontStrikeout", QStringLiteral("Stri&keout"), QStringLiteral("Stri&keout"));
    find("FontUnderline", QStringLiteral("&Underline"), QStringLiteral("&Underline"));
    find("FontSample", QStringLiteral("Sample"), QStringLiteral("Sample"));
    find("FontWritingSystem", QStringLiteral("Wr&iting System"), QStringLiteral("Wr&iting System"));
    TextTargets.append({QStringLiteral("FontColor"), QStringLiteral("Color:"), colorLabel});
    TextTargets.append(
        {QStringLiteral("ButtonOK"), QStringLiteral("OK"), buttons->button(QDialogButtonBox::Ok)});
    TextTargets.append({QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"),
                        buttons->button(QDialogButtonBox::Cancel)});
}

// text(key, English) gives the shown string; group boxes take it as their title, other widgets as
// their "text" property.
void FontDialog::SetTexts(const std::function<QString(const QString&, const QString&)>& text) {
    setWindowTitle(text(QStringLiteral("FontTitle"), QStringLiteral("Font")));
    for (const TextTarget& target : TextTargets) {
        const QString shown = text(target.Key, target.English);
        if (auto* group = qobject_cast<QGroupBox*>(target.Target))
            group->setTitle(shown);
        else
            target.Target->setProperty("text", shown);
    }
}

void FontDialog::SetFont(const QFont& font, QColor color) {
    HeldFont = font;
    HeldColor = color;
    SetCurrentFont(font);
    // The chooser's font after the family mapping is what done compares against, so accepting
    // without a change does not swap HeldFont for the mapped family.
    OfferedFont = CurrentFont();
    SetCurrentColor(color);
}

QFont FontDialog::CurrentFont() const {
    return ChooserWidget->currentFont();
}

void FontDialog::SetCurrentFont(const QFont& font) {
    // The chooser lists installed families only; a name the system maps to
    // another family (or to a fallback) is offered as the family it draws in.
    QFont offered = font;
    // QFontInfo reports the family the font actually resolves to.
    offered.setFamilies({QFontInfo(font).family()});
    ChooserWidget->setCurrentFont(offered);
}

void FontDialog::SetCurrentColor(QColor color) {
    ShownColor = color;
    ShowColor();
}

void FontDialog::done(int result) {
    // On accept the colour is always taken, and the font only when the user changed it; on reject
    // both edits are dropped by the SetFont below.
    if (result == QDialog::Accepted) {
        const QFont chosen = CurrentFont();
        if (chosen != OfferedFont)
            HeldFont = chosen;
        HeldColor = ShownColor;
    }
    // What the dialog offers next is what it holds.
    SetFont(HeldFont, HeldColor);
    QDialog::done(result);
}

void FontDialog::ColorButtonClick() {
    // The colour dialog opens at the shown colour; cancelling it leaves ShownColor as it was.
    ColorDialogWidget->setCurrentColor(ShownColor);
    if (ExecModal(*ColorDialogWidget) == QDialog::Accepted)
        SetCurrentColor(ColorDialogWidget->currentColor());
}

void FontDialog::ShowColor() {
    // A 24×12 swatch plus the uppercase hex name, such as "#1A2B3C".
    QPixmap swatch(24, 12);
    swatch.fill(ShownColor);
    ColorButtonWidget->setIcon(QIcon(swatch));
    ColorButtonWidget->setText(ShownColor.name(QColor::HexRgb).toUpper());
}

void SetTextColor(QWidget& widget, QPalette::ColorRole role, QColor color) {
    // The palette is copied and set back whole, so only the one role changes.
    QPalette colors = widget.palette();
    colors.setColor(role, color);
    widget.setPalette(colors);
}

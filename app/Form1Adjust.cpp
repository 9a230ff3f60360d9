// Image adjustments, flips and rotations of the main window. The picture
// keeps every flip and turn; the adjustment is the three slider values,
// applied afresh wherever the picture is shown or resampled.
#include "app/TForm1.h"

#include "app/DialogSeam.h"
#include "common/AppError.h"
#include "convert/Geometry.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>

// Stores the three slider values in the session and then refreshes, in this order, the value
// labels, the preview, the work image and the art. `continuing` is true while the moved slider is
// still held down, so a drag reaches the session as a run of continuing changes.
void TForm1::ApplyAdjustment(bool continuing) {
    Session.SetAdjustment({Brightness, Contrast, Saturation}, continuing);
    ShowSliderValues();
    ShowPreview();
    CopyWorkImage();
    RenderArt();
}

// The labels read the sliders' positions, not the stored Brightness, Contrast and Saturation
// fields.
void TForm1::ShowSliderValues() {
    LabelBrightnessValue->setText(QString::number(TrackBarBrightness->value()));
    LabelContrastValue->setText(QString::number(TrackBarContrast->value()));
    LabelSaturationValue->setText(QString::number(TrackBarSaturation->value()));
}

// Each slider handler stores its value first, because ApplyAdjustment reads all three fields.
void TForm1::TrackBarBrightnessChange() {
    Brightness = TrackBarBrightness->value();
    ApplyAdjustment(TrackBarBrightness->isSliderDown());
}

void TForm1::TrackBarContrastChange() {
    Contrast = TrackBarContrast->value();
    ApplyAdjustment(TrackBarContrast->isSliderDown());
}

void TForm1::TrackBarSaturationChange() {
    Saturation = TrackBarSaturation->value();
    ApplyAdjustment(TrackBarSaturation->isSliderDown());
}

// The size slider goes back to the opened picture's width when there is a picture, and to
// tg::DefaultArtWidth when there is not. Every other slider goes back to 0.
void TForm1::TrackBarReset(QSlider* slider) {
    // Setting the value runs the slider's handler, as a drag would.
    if (slider == TrackBarSize)
        slider->setValue(Session.HasPicture() ? OpenedArtWidth : tg::DefaultArtWidth);
    else
        slider->setValue(0);
}

// Text that is not a whole number is thrown away and the box shows ArtWidth again.
void TForm1::EditImageSizeEdited() {
    const std::optional<int> typed = tg::ParseWholeNumber(EditImageSize->text().trimmed());
    if (!typed) {
        EditImageSize->setText(QString::number(ArtWidth));
        return;
    }
    // A value outside the range is pulled to the nearer end. For example, a typed value below
    // tg::MinArtWidth becomes tg::MinArtWidth.
    const int width = std::clamp(*typed, tg::MinArtWidth, tg::MaxArtWidth);
    // Setting a slider to the value it already has emits no change signal, so the box is reset
    // here directly.
    if (width == TrackBarSize->value()) {
        EditImageSize->setText(QString::number(ArtWidth));
        return;
    }
    TrackBarSize->setValue(width); // runs TrackBarSizeChange
    EditImageSize->setText(QString::number(ArtWidth));
}

void TForm1::ButtonFlipHClick() {
    Session.Flip(tg::FlipDirection::Horizontal);
    CopyPicture();
    RenderArt();
}

void TForm1::ButtonFlipVClick() {
    Session.Flip(tg::FlipDirection::Vertical);
    CopyPicture();
    RenderArt();
}

// The turn runs inside AcceptSizeStep. When that returns false, the picture is not copied. The
// callers render the art in either case.
void TForm1::TurnPicture(double degrees) {
    if (!AcceptSizeStep([&] { Session.Turn(degrees); }))
        return;
    CopyPicture();
}

void TForm1::ButtonRotate90Click() {
    TurnPicture(90);
    RenderArt();
}

void TForm1::Button180Click() {
    TurnPicture(180);
    RenderArt();
}

void TForm1::ButtonRotate270Click() {
    TurnPicture(270);
    RenderArt();
}

// The dialog offers the last angle text typed. Cancelling leaves AngleText as it was.
void TForm1::ButtonRotateFreeClick() {
    QInputDialog query(this);
    query.setObjectName(QStringLiteral("InputQuery"));
    query.setWindowTitle(QStringLiteral("Free Rotation"));
    query.setLabelText(QStringLiteral("Enter Angle"));
    query.setInputMode(QInputDialog::TextInput);
    query.setTextValue(AngleText);
    if (ExecModal(query) != QDialog::Accepted)
        return;
    // The text is stored before it is checked, so an invalid entry is offered again the next time.
    AngleText = query.textValue();
    const std::optional<int> angle = tg::ParseWholeNumber(AngleText);
    if (!angle)
        throw tg::AppError(
            tg::FormatMessage(QStringLiteral("'%s' is not a valid integer value"), AngleText));
    // A positive entry turns clockwise.
    TurnPicture(-double(*angle));
    RenderArt();
}

/*
 * A widget that lays out an ImageView beside two scroll bars it owns and turns wheel, drag and
 * zoom commands into bar positions, emitting ViewChanged so the owner redraws. The bar values are
 * the origin. Arrange sizes the view to the room the visible bars leave and sets their ranges from
 * Content. Zoom is either the fixed Scale or, while Fit is set, derived from Base and the widget
 * size. Arranging is raised around every bar change the code makes itself, so valueChanged stays
 * silent and the method emits once at its end.
 */
#include "app/ArtScrollView.h"

#include "app/ImageView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

ArtScrollView::ArtScrollView(ImageView* view, QWidget* parent) : QWidget(parent), View(view) {
    View->setParent(this);
    // The filter sends the view's wheel and mouse events to this widget's handlers before the view
    // sees them.
    View->installEventFilter(this);
    HorizontalBar = new QScrollBar(Qt::Horizontal, this);
    HorizontalBar->setObjectName(QStringLiteral("HorizontalBar"));
    // The art runs left to right in every language: so does its bar, with
    // the handle at the left at position 0.
    HorizontalBar->setLayoutDirection(Qt::LeftToRight);
    VerticalBar = new QScrollBar(Qt::Vertical, this);
    VerticalBar->setObjectName(QStringLiteral("VerticalBar"));
    for (QScrollBar* bar : {HorizontalBar, VerticalBar}) {
        // An empty range and hidden bars until SetContentSize runs Arrange with a real extent.
        bar->setRange(0, 0);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // Only bar moves the code did not make itself, such as the user dragging a handle,
            // emit here.
            if (!Arranging)
                emit ViewChanged();
        });
    }
}

QPoint ArtScrollView::Origin() const {
    return {HorizontalBar->value(), VerticalBar->value()};
}

double ArtScrollView::Zoom() const {
    if (!Fit || Base.isEmpty())
        return Scale;
    // The whole art inside the view, with no scroll bars.
    const double across = double(std::max(1, width())) / Base.width();
    // std::max(1, …) keeps a zero-sized widget from giving a zero ratio. For example, a 400×300
    // widget and Base 800×200 give across 0.5 and down 1.5, so the zoom is 0.5, the smaller of the
    // two.
    const double down = double(std::max(1, height())) / Base.height();
    return std::clamp(std::min(across, down), 0.1, 16.0);
}

void ArtScrollView::SetZoom(double zoom) {
    // Read before Fit is cleared, so zooming out of fit mode scales from the fitted value and not
    // from the old Scale.
    const double before = Zoom();
    Fit = false;
    Scale = std::clamp(zoom, 0.1, 16.0);
    // The art's pixel at the view's centre stays there.
    const QPoint centre = Origin() + QPoint(View->width() / 2, View->height() / 2);
    const double ratio = Scale / before;
    Arranging = true;
    // Content still has its old-zoom size here, so the maxima are raised first or setValue would
    // clamp to the old range; the next Arrange narrows the range again and clamps the value.
    HorizontalBar->setMaximum(std::max(HorizontalBar->maximum(), int(centre.x() * ratio)));
    VerticalBar->setMaximum(std::max(VerticalBar->maximum(), int(centre.y() * ratio)));
    HorizontalBar->setValue(int(centre.x() * ratio) - View->width() / 2);
    VerticalBar->setValue(int(centre.y() * ratio) - View->height() / 2);
    Arranging = false;
    emit ViewChanged();
}

void ArtScrollView::ZoomIn() {
    SetZoom(Zoom() * 1.25);
}

void ArtScrollView::ZoomOut() {
    SetZoom(Zoom() / 1.25);
}

void ArtScrollView::ZoomActual() {
    SetZoom(1.0);
}

void ArtScrollView::ZoomToFit() {
    Fit = true;
    Arranging = true;
    // In fit mode the whole art fits in the view, so the origin goes back to the top-left corner.
    HorizontalBar->setValue(0);
    VerticalBar->setValue(0);
    Arranging = false;
    emit ViewChanged();
}

void ArtScrollView::SetContentSize(QSize size) {
    Content = size;
    Arrange();
}

bool ArtScrollView::Arrange() {
    // The size and origin are kept so the result can report whether a redraw is needed; setRange
    // can move the origin by clamping it.
    const QSize before = View->size();
    const QPoint origin = Origin();
    Arranging = true;
    const QSize full = size();
    const int barWidth = VerticalBar->sizeHint().width();
    const int barHeight = HorizontalBar->sizeHint().height();
    // A bar takes room from the other direction, which may then need its own.
    bool across = Content.width() > full.width();
    bool down = Content.height() > full.height() - (across ? barHeight : 0);
    across = Content.width() > full.width() - (down ? barWidth : 0);
    const QSize area(std::max(0, full.width() - (down ? barWidth : 0)),
                     std::max(0, full.height() - (across ? barHeight : 0)));
    View->setGeometry(0, 0, area.width(), area.height());
    HorizontalBar->setGeometry(0, area.height(), area.width(), barHeight);
    VerticalBar->setGeometry(area.width(), 0, barWidth, area.height());
    HorizontalBar->setVisible(across);
    VerticalBar->setVisible(down);
    // At the maximum, the art's right or bottom edge meets the view's edge; content no larger than
    // the area gives a range of 0.
    HorizontalBar->setRange(0, std::max(0, Content.width() - area.width()));
    VerticalBar->setRange(0, std::max(0, Content.height() - area.height()));
    // A page click moves by one view's extent; at least 1 so the step is never zero.
    HorizontalBar->setPageStep(std::max(1, area.width()));
    VerticalBar->setPageStep(std::max(1, area.height()));
    HorizontalBar->setSingleStep(20);
    VerticalBar->setSingleStep(20);
    Arranging = false;
    return View->size() != before || Origin() != origin;
}

bool ArtScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == View) {
        switch (event->type()) {
        case QEvent::Wheel:
            wheelEvent(static_cast<QWheelEvent*>(event));
            // Wheel events are always used; mouse events only when the handler accepted them, so
            // other buttons still reach the view.
            return true;
        case QEvent::MouseButtonPress:
            mousePressEvent(static_cast<QMouseEvent*>(event));
            return event->isAccepted();
        case QEvent::MouseMove:
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
            return event->isAccepted();
        case QEvent::MouseButtonRelease:
            mouseReleaseEvent(static_cast<QMouseEvent*>(event));
            return event->isAccepted();
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ArtScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // In fit mode the zoom depends on the size, so any resize needs a redraw even when Arrange
    // reports no change.
    if (Arrange() || Fit)
        emit ViewChanged();
}

void ArtScrollView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // One zoom step per event, whatever the size of the delta.
        if (delta.y() > 0)
            ZoomIn();
        else if (delta.y() < 0)
            ZoomOut();
        event->accept();
        return;
    }
    // A sideways delta larger than the vertical one, Shift, or a hidden vertical bar all scroll
    // across. The bar applies its own step, and its valueChanged emits ViewChanged.
    const bool across = std::abs(delta.x()) > std::abs(delta.y()) ||
                        (event->modifiers() & Qt::ShiftModifier) || !VerticalBar->isVisible();
    QCoreApplication::sendEvent(across ? HorizontalBar : VerticalBar, event);
    event->accept();
}

void ArtScrollView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Dragging = true;
    // Screen coordinates, so the offset stays measured from where the press began.
    DragStart = event->globalPosition().toPoint();
    DragOrigin = Origin();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ArtScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (!Dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - DragStart;
    // The art follows the pointer: moving right by 30 lowers the origin by 30. setValue clamps to
    // the bar's range.
    HorizontalBar->setValue(DragOrigin.x() - moved.x());
    VerticalBar->setValue(DragOrigin.y() - moved.y());
    event->accept();
}

void ArtScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (Dragging && event->button() == Qt::LeftButton) {
        Dragging = false;
        unsetCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

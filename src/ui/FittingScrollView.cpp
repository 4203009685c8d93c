#include "ui/FittingScrollView.h"

#include "ui/SubtreeWatch.h"

#include <QEvent>
#include <QFocusEvent>
#include <QScrollBar>
#include <algorithm>

namespace halvrick {

FittingScrollView::FittingScrollView(int maxHeight, QWidget* content, QWidget* parent)
    : QScrollArea(parent), maxHeight_(maxHeight) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(content);
    contentWatch_ = std::make_unique<SubtreeWatch>(
        *content, [this](QWidget& widget, QEvent& event) { watchContent(widget, event); });
    // No Tab stop of its own: Tab goes through the controls it holds, and each comes into view as it
    // takes the focus, whichever way Tab came in.
    setFocusPolicy(Qt::NoFocus);
    fit();
}

// The content goes after this body, its controls giving up their focus as they go: nothing left to follow.
FittingScrollView::~FittingScrollView() = default;

bool FittingScrollView::bringsIntoView(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

void FittingScrollView::setMaxHeight(int maxHeight) {
    if (maxHeight != maxHeight_) {
        maxHeight_ = maxHeight;
        fit();
    }
}

void FittingScrollView::fit() {
    QWidget* content = widget();
    const int width = viewport()->width() > 0 ? viewport()->width() : content->width();
    int height = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
    if (height < 0) {
        height = std::max(content->sizeHint().height(), content->minimumHeight());
    }
    setFixedHeight(std::min(maxHeight_, std::max(0, height)));
}

void FittingScrollView::watchContent(QWidget& widget, QEvent& event) {
    if (&widget == this->widget() && event.type() == QEvent::LayoutRequest) {
        fit();
    }
    if (event.type() == QEvent::FocusIn && bringsIntoView(static_cast<QFocusEvent&>(event).reason())) {
        ensureWidgetVisible(&widget);
    }
}

} // namespace halvrick

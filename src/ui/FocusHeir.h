#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <vector>

namespace halvrick {

// What is known of the controls once the one that had the keyboard focus may have gone.
struct FocusHeirFacts {
    // The control that had the focus still shows, enabled: nothing moves.
    bool focusStays = false;
    // Whether each counterpart takes the focus, the one wanted most first.
    std::vector<bool> counterparts{};
    // Whether each Tab stop that was below the control takes the focus, nearest first; then those above.
    std::vector<bool> below{};
    std::vector<bool> above{};
};

struct FocusHeirChoice {
    enum class From { stay, counterpart, below, above, nowhere };
    From from = From::nowhere;
    // Into the facts' list of that name.
    std::size_t index = 0;

    friend bool operator==(const FocusHeirChoice&, const FocusHeirChoice&) = default;
};

// Where the keyboard focus goes when the control that had it is deleted, hidden or disabled: to a
// counterpart that takes it (what replaced the control, or the same control of the next row), else to the
// nearest control that takes it, below first and then above, in screen order. Every window follows it, so
// the focus neither jumps to the top of a window nor falls to nothing.
FocusHeirChoice focusHeir(const FocusHeirFacts& facts);

// focusHeir for widgets. Made before a change that may delete, hide or disable the focused control: it
// remembers the focus if it is inside its scope, with the scope's Tab stops around it. Main thread only.
class FocusHeir {
public:
    explicit FocusHeir(QWidget& scope);

    bool hadFocus() const { return had_; }
    // None once the control is deleted.
    QWidget* focus() const { return focus_; }
    // Whether the control that had the focus still shows, enabled.
    bool focusStays() const;

    // Takes the focus quietly off `going`, which is about to go, where it is there: Qt would pass it on
    // to the next in its chain first, a move a screen reader would speak.
    void letGo(QWidget& going) const;

    // After the change: the control the focus goes to by focusHeir, the one that kept it included; none
    // when the focus was not in the scope, or nothing takes it.
    QWidget* heir(const std::vector<QWidget*>& counterparts = {}) const;
    // Moves the focus to heir(counterparts) by `move`, by default where Qt has not put it already; else to
    // the window's first control.
    using Move = std::function<void(QWidget& heir)>;
    void settle(const std::vector<QWidget*>& counterparts = {}, const Move& move = {}) const;

    // The widgets Tab reaches under `root`, shown or not, in the order its layouts show them: top to
    // bottom, and left to right within a row.
    static std::vector<QWidget*> tabStops(QWidget& root);

private:
    QWidget& scope_;
    bool had_ = false;
    QPointer<QWidget> focus_;
    std::vector<QPointer<QWidget>> below_;
    std::vector<QPointer<QWidget>> above_;
};

} // namespace halvrick

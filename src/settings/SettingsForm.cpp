/*
 * Builds the layouts the settings panes are made of. makePane gives a scrolled content layout,
 * addSection adds titled group boxes to it, and addRow adds horizontal rows to a section, so calls
 * go in that order. setChecked and readAsPhrase work on the controls placed in those rows.
 */
#include "settings/SettingsForm.h"

#include "ui/Theme.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace halvrick::SettingsForm {

QVBoxLayout* makePane(QWidget& pane, const QString& name) {
    auto* outer = new QVBoxLayout(&pane);
    // The outer layout has no margins, so the scroll area fills the pane; the padding sits on the
    // inner layout instead.
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(&pane);
    scroll->setAccessibleName(name);
    // The content follows the viewport's width, and with the horizontal bar off, only vertical
    // scrolling is left.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(16, 12, 16, 12);
    sections->setSpacing(12);
    // Rows added later grow the content, and the scroll area scrolls instead of squeezing them.
    sections->setSizeConstraint(QLayout::SetMinimumSize);
    return sections;
}

QVBoxLayout* addSection(QVBoxLayout& pane, const QString& title, QGroupBox** box) {
    // The group has no parent here; addWidget reparents it to the pane's content widget.
    auto* group = new QGroupBox(title);
    pane.addWidget(group);
    auto* rows = new QVBoxLayout(group);
    rows->setSpacing(6);
    // `box` is optional; pass null when the group itself is not needed.
    if (box) {
        *box = group;
    }
    return rows;
}

QLabel* caption(const QString& text, QWidget* parent) {
    return Theme::wrappingLabel(parent, text, TextStyle::caption, Theme::Tone::secondary);
}

QBoxLayout* addRow(QVBoxLayout& section, int spacing) {
    auto* row = new QHBoxLayout;
    // A negative spacing, the default -1, keeps the layout's style-given spacing.
    if (spacing >= 0) {
        row->setSpacing(spacing);
    }
    section.addLayout(row);
    return row;
}

void setChecked(QCheckBox& box, bool checked) {
    // Signals are blocked until the end of scope, so handlers on toggled or clicked do not fire
    // and write the shown value back.
    const QSignalBlocker blocker(box);
    box.setChecked(checked);
}

void readAsPhrase(QLabel& before, QWidget& field, QLabel& after) {
    before.setBuddy(&field);
    after.setBuddy(&field);
    // The label texts are copied now; a later change to either label is not carried over.
    field.setAccessibleName(before.text());
    field.setAccessibleDescription(after.text());
}

} // namespace halvrick::SettingsForm

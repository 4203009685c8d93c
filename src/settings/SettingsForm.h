#pragma once

#include <QString>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace halvrick {

// The grouped form both settings panes are laid out in: sections stacked in a scroll area, each
// holding its rows one under the other.
namespace SettingsForm {

// The pane's layout, of `pane`'s scrolled content; sections go into it. The scrolled area is the pane's
// one stop of its own on the Tab chain (the arrow keys scroll it), named `name` for a screen reader.
QVBoxLayout* makePane(QWidget& pane, const QString& name);
// A titled section (no title for none) added to `pane`, and the layout for its rows.
QVBoxLayout* addSection(QVBoxLayout& pane, const QString& title, QGroupBox** box = nullptr);
// A caption line: small, secondary, plain text, wrapped.
QLabel* caption(const QString& text, QWidget* parent = nullptr);
// A row of controls side by side, added to `section`.
QBoxLayout* addRow(QVBoxLayout& section, int spacing = -1);

// Shows a value in a switch without announcing it as the user's.
void setChecked(QCheckBox& box, bool checked);

// A field that sits inside a phrase ("Every [30] min at the computer") is read as the phrase shows: named
// by the words before it and described by the words after, both labels tied to it, so that neither is
// read as a stray line.
void readAsPhrase(QLabel& before, QWidget& field, QLabel& after);

} // namespace SettingsForm

} // namespace halvrick

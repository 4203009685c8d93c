#pragma once

class QMenu;

namespace halvrick {

// A menu and the menus it opened from. A click or a key on an item closes them all before the item acts;
// a screen reader's or a switch's press on the item does not, and they would stay open over what the item
// brings up.
namespace MenuChain {

// Closes `menu` and every open menu it opened from.
void close(QMenu& menu);
// From now on, an item of `menu` chosen any way closes the chain before it acts.
void closeOnChoice(QMenu& menu);

} // namespace MenuChain

} // namespace halvrick

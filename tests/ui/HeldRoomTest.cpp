/*
 * Checks that HeldRoom, given a part to keep, hides it and holds its former height in a fixed-size
 * column. Until release gives the room up, the button after it stays in place, the window keeps
 * its size and the focus moves on to the next control.
 */
#include "ui/HeldRoom.h"

#include "QtTestApp.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace halvrick {
namespace {

// A column with spacing: a button, a wrapping line of text with its room beside it, and a button after.
class HeldRoomTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        window = std::make_unique<QWidget>();
        window->setFixedWidth(160);
        auto* column = new QVBoxLayout(window.get());
        column->setSpacing(10);
        column->setSizeConstraint(QLayout::SetFixedSize);
        column->addWidget(new QPushButton(QStringLiteral("Before"), window.get()));
        part = new QPushButton(QStringLiteral("Answer"), window.get());
        part->setFixedHeight(57);
        column->addWidget(part);
        room = new HeldRoom(window.get());
        column->addWidget(room);
        after = new QPushButton(QStringLiteral("After"), window.get());
        column->addWidget(after);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    // Layout changes are posted, so events are run and the layout activated before any geometry is
    // read.
    void settle() {
        QCoreApplication::processEvents();
        window->layout()->activate();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* part = nullptr;
    HeldRoom* room = nullptr;
    QPushButton* after = nullptr;
};

TEST_F(HeldRoomTest, WhatFollowsStaysWhereItStoodUntilTheRoomIsReleased) {
    const QRect afterPlace = after->geometry();
    const QSize size = window->size();
    ASSERT_FALSE(room->kept());

    part->setFocus(Qt::TabFocusReason);
    room->keep(*part);
    settle();
    EXPECT_TRUE(room->kept());
    EXPECT_FALSE(part->isVisible());
    EXPECT_EQ(after->geometry(), afterPlace);
    EXPECT_EQ(window->size(), size);
    EXPECT_FALSE(room->hasFocus()) << "the blank is no Tab stop";
    EXPECT_TRUE(after->hasFocus()) << "the focus went on with the control that had it";

    // What the part became meanwhile does not move what follows.
    part->setFixedHeight(120);
    // Keeping again after the part grew to 120 still holds the first height, 57, so after does not
    // move.
    room->keep(*part);
    settle();
    EXPECT_EQ(after->geometry(), afterPlace);

    room->release();
    settle();
    EXPECT_FALSE(room->kept());
    // Released with the part still hidden, nothing fills its place and after moves up. Showing the
    // part at 57 again puts after back where it stood.
    EXPECT_LT(after->y(), afterPlace.y());
    part->setFixedHeight(57);
    part->show();
    settle();
    EXPECT_EQ(after->geometry(), afterPlace);
}

} // namespace
} // namespace halvrick

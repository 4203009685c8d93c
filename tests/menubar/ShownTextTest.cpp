/*
 * Checks that names and texts from outside the program (application and process names, reminder
 * texts) reach every widget as plain text, with control, direction and zero-width characters
 * neutralised. A table pairs each raw name with the text a label must show, and
 * `expectShownPlainly` walks a widget's labels to require plain-text format, no hidden characters,
 * and one label containing the expected words. The tests push every entry through blame rows, the
 * system-parts and ignored-apps views, and the evening card. Through the controller built by
 * `ShellTest`, they also reach the popover, the heads-up bubble and the reminder bubble, and a
 * last test checks that an overlong name is cut with an ellipsis.
 */
#include "ShellTestSupport.h"
#include "core/DisplayText.h"
#include "menubar/BlameList.h"
#include "menubar/BlameRows.h"
#include "menubar/EveningCardView.h"
#include "menubar/PopoverView.h"
#include "menubar/PopupPanel.h"
#include "menubar/ReminderBubbleView.h"
#include "ui/ElidedLabel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTextDocument>
#include <vector>

namespace halvrick::shelltest {
namespace {

// One table entry: `name` is the raw bytes handed to a widget as a name.
struct HostileName {
    std::string name;
    // As every label shows it.
    QString shown;
};

// Names a process or an application can give itself, and reminder texts a file can hold.
const std::vector<HostileName> hostileNames = {
    {"<b>bold", QStringLiteral("<b>bold")},
    {"<font color=red>red</font>", QStringLiteral("<font color=red>red</font>")},
    {"\u202Eevil", QStringLiteral("evil")},
    {"two\nlines", QStringLiteral("two\uFFFDlines")},
    {"R&D", QStringLiteral("R&D")},
    {"<a href=\"https://x.test\">x</a>", QStringLiteral("<a href=\"https://x.test\">x</a>")},
    {std::string("nul\0cut", 7), QStringLiteral("nul\uFFFDcut")},
    {"line\u2028sep", QStringLiteral("line\uFFFDsep")},
    {"pay\u200Bpal \U0001F469\u200D\U0001F467", QStringLiteral("paypal \U0001F469\u200D\U0001F467")},
    {std::string("\xFF") + "bad", QStringLiteral("\uFFFDbad")},
};

// Every label under `root` is plain text, and one of them reads `expected`.
void expectShownPlainly(const QWidget& root, const QString& expected) {
    // Every label must pass the format checks, but one label reading `expected` is enough for the
    // final check.
    bool found = false;
    for (const QLabel* label : root.findChildren<const QLabel*>()) {
        // A label showing only a pixmap has no text to check.
        if (label->text().isEmpty()) {
            // An icon.
            continue;
        }
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString() << " in "
                                                       << label->parent()->metaObject()->className();
        // These are the hidden characters the table's raw names carry; the expected texts show
        // some as U+FFFD and drop the others.
        for (const char16_t hidden : {u'\0', u'\n', u'\u202E', u'\u2028', u'\u200B'}) {
            EXPECT_FALSE(label->text().contains(QChar(hidden))) << label->text().toStdString();
        }
        // A name cut to fit its row keeps the whole text.
        const auto* elided = qobject_cast<const ElidedLabel*>(label);
        // An elided label's visible text may be cut short, so its full text is what must contain
        // the name.
        found = found || (elided ? elided->fullText() : label->text()).contains(expected);
    }
    // `findChildren` does not include `root` itself, and some callers pass a single label as the
    // root.
    if (const auto* label = qobject_cast<const QLabel*>(&root)) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        found = found || label->text().contains(expected);
    }
    EXPECT_TRUE(found) << expected.toStdString();
}

class ShownTextTest : public ShellTest {};

TEST_F(ShownTextTest, EveryWidgetShowingANameShowsItAsPlainNeutralisedText) {
    for (const HostileName& hostile : hostileNames) {
        SCOPED_TRACE(hostile.name);
        // Only the display name differs between entries; the kind and the desktop-file path stay
        // the same.
        const AppKey key{AppKey::Kind::app, "/usr/share/applications/hostile.desktop", hostile.name};

        BlameRow row(key, model->appDirectory());
        // The third flag set to true, as in the second refresh, makes the row show the quit
        // question and its confirm button.
        row.refresh(AppShare{key, 0.5}, true, false, false);
        expectShownPlainly(row, hostile.shown);
        const auto* name = dynamic_cast<const ElidedLabel*>(&row.nameLabel());
        ASSERT_NE(name, nullptr);
        // A tooltip that looks like markup is escaped, so it reads as the name.
        if (Qt::mightBeRichText(hostile.shown)) {
            // For example "<b>bold" might be rich text, so the expected tooltip is the escaped
            // name wrapped in <qt>…</qt> rather than the raw string.
            EXPECT_EQ(name->toolTip(), "<qt>" + hostile.shown.toHtmlEscaped() + "</qt>");
        } else {
            EXPECT_EQ(name->toolTip(), hostile.shown);
        }
        row.refresh(AppShare{key, 0.5}, true, true, false);
        expectShownPlainly(row, hostile.shown + " is the hot one. Quit it?");
        // "&" is no shortcut mark in the button's title.
        QString title = row.confirmButton()->text();
        // The button's title doubles each "&" (e.g. "R&&D") so it is not taken as a shortcut mark;
        // undoing that recovers the name.
        EXPECT_EQ(title.replace(QStringLiteral("&&"), QStringLiteral("&")), "Quit " + hostile.shown);

        SystemPartsView parts;
        parts.refresh({{hostile.name, 0.02}}, ThermalLevel::nominal);
        expectShownPlainly(parts, hostile.shown);

        IgnoredAppsView ignored;
        ignored.refresh({{key.id, hostile.name}});
        expectShownPlainly(ignored, hostile.shown);
    }
}

TEST_F(ShownTextTest, TheEveningCardShowsTheCulpritPlainly) {
    for (const HostileName& hostile : hostileNames) {
        SCOPED_TRACE(hostile.name);
        EveningSummary summary;
        summary.dayKey = "2026-03-05";
        summary.culprit = hostile.name;
        EveningCardView card(summary, model->habits(), [] {});
        expectShownPlainly(card, hostile.shown + " did the most.");
    }
}

TEST_F(ShownTextTest, AnEndlessNameIsCutAndTheSentenceAroundItStillShows) {
    const std::string endless(100000, 'n');
    // The expected text is `longestName - 1` characters of 'n' followed by one ellipsis character.
    const QString shown = QString(DisplayText::longestName - 1, QLatin1Char('n')) + QStringLiteral("…");
    const AppKey key{AppKey::Kind::app, "/usr/share/applications/endless.desktop", endless};

    BlameRow row(key, model->appDirectory());
    row.refresh(AppShare{key, 0.5}, true, false, false);
    const auto* name = dynamic_cast<const ElidedLabel*>(&row.nameLabel());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->fullText(), shown);
    EXPECT_EQ(name->toolTip(), shown);
    row.refresh(AppShare{key, 0.5}, true, true, false);
    expectShownPlainly(row, shown + " is the hot one. Quit it?");
    EXPECT_EQ(row.confirmButton()->text(), "Quit " + shown);

    EveningSummary summary;
    // Unlike the earlier card test, no day key is set here; only the culprit matters.
    summary.culprit = endless;
    EveningCardView card(summary, model->habits(), [] {});
    expectShownPlainly(card, shown + " did the most.");
}

TEST_F(ShownTextTest, ThePopoverAndTheBubblesShowNamesPlainly) {
    makeController();
    int apps = 0;
    for (const HostileName& hostile : hostileNames) {
        SCOPED_TRACE(hostile.name);
        // A hot machine that blames the hostile application.
        for (int i = 0; i < 30; ++i) {
            world.advance(1);
            model->ingestLoad(95, world.now);
        }
        // The counter gives each round its own desktop path, so its key differs from the culprits
        // of earlier rounds.
        const AppKey key{AppKey::Kind::app, "/usr/share/applications/" + std::to_string(++apps) + ".desktop",
                         hostile.name};
        // Cleared each round so nothing ignored earlier can keep the new key from becoming the
        // culprit.
        model->blame().setIgnoredNames({});
        // Six samples, two seconds apart, each giving the key 3.5 against 2 CPUs, so it is named
        // the culprit.
        for (int i = 0; i < 6; ++i) {
            world.advance(2);
            model->ingestProcesses(fakes::processSample(world.now, 2, {{key, 3.5}}));
        }
        ASSERT_TRUE(model->blame().culprit());
        ASSERT_EQ(model->blame().culprit()->app, key);
        PopoverView& popover = controller->popoverView();
        popover.refresh();
        expectShownPlainly(popover.blameLineLabel(), hostile.shown);
        const auto rows = popover.blameList().rows();
        ASSERT_TRUE(rows.contains(key));
        expectShownPlainly(*rows.at(key), hostile.shown);
        // Asked to quit while it has no processes left: the outcome line names it.
        model->blame().setConfirmingQuit(key);
        model->blame().confirmQuit();
        popover.refresh();
        expectShownPlainly(popover.quitMessageLabel(), hostile.shown);

        // The heads-up bubble, and the same text as the popover's card.
        controller->showHeadsUp(hostile.name + " is cooking", PeaFace(), 5);
        ASSERT_EQ(controller->bubbleContent(), BubbleContent::headsUp);
        expectShownPlainly(*controller->bubblePanel().content(), hostile.shown + " is cooking");
        controller->closeBubble();

        // The reminder bubble.
        settings->setReminders({Reminder(*Uuid::fromString("0A1B2C3D-0000-4000-8000-0000000000F1"), hostile.name,
                                         Reminder::Schedule::every(1), true)});
        // The reminder repeats every minute, so up to three idle minutes are allowed for it to
        // come due, as in `reminderDue`.
        for (int i = 0; i < 3 && !model->reminders().active(); ++i) {
            world.advance(60);
            model->ingestLoad(5, world.now);
        }
        ASSERT_TRUE(model->reminders().active());
        // The reminder bubble only shows once queued events run.
        QCoreApplication::processEvents();
        ASSERT_EQ(controller->bubbleContent(), BubbleContent::reminder);
        expectShownPlainly(*controller->bubblePanel().content(), hostile.shown);
        // Completing the reminder and clearing the list lets the next round's reminder, with the
        // same id and a new text, come due afresh.
        model->reminders().complete();
        settings->setReminders({});
    }
}

} // namespace
} // namespace halvrick::shelltest

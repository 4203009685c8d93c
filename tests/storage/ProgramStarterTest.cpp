#include "storage/ProgramStarter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

struct UrlCase {
    const char* name;
    QUrl url;
    QByteArray given;
};

// A URL is handed on as bytes: a local path percent-encoded byte for byte, any other URL as it is.
TEST(ProgramStarterTest, UrlsAreGivenByteForByte) {
    const UrlCase cases[] = {
        {"PlainPath", QUrl::fromLocalFile(QStringLiteral("/home/ann/Downloads")), "file:///home/ann/Downloads"},
        {"SpacesAndSigns", QUrl::fromLocalFile(QStringLiteral("/home/ann/My Files#1?%")),
         "file:///home/ann/My%20Files%231%3F%25"},
        {"NonAscii", QUrl::fromLocalFile(QStringLiteral("/home/Zoë")), "file:///home/Zo%C3%AB"},
        {"LineBreak", QUrl::fromLocalFile(QStringLiteral("/tmp/a\nb")), "file:///tmp/a%0Ab"},
        {"WebPage", QUrl(QStringLiteral("https://example.org/a b?q=1")), "https://example.org/a%20b?q=1"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgramStarter::givenUrl(c.url), c.given);
    }
}

// A program is started with exactly its arguments, no shell between, and a missing one is said to be.
TEST(ProgramStarterTest, StartsTheProgramWithItsArgumentsOnly) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString record = folder.filePath(QStringLiteral("record"));
    ASSERT_TRUE(ProgramStarter::start(QStringLiteral("sh"),
                                      {QStringLiteral("-c"), QStringLiteral(R"(printf '%s|' "$@" > "$0.part" && mv "$0.part" "$0")"),
                                       record, QStringLiteral("$(touch pwned)"), QStringLiteral("a b")}));
    const QDeadlineTimer deadline(30'000);
    while (!QFile::exists(record) && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("$(touch pwned)|a b|"));
    EXPECT_FALSE(ProgramStarter::start(QStringLiteral("halvrick-no-such-program"), {}));
    EXPECT_FALSE(ProgramStarter::start(folder.filePath(QStringLiteral("missing")), {}));
}

} // namespace
} // namespace halvrick

#include "core/JsonCoding.h"

#include <gtest/gtest.h>
#include <string>

namespace halvrick {
namespace {

TEST(JsonCodingTest, ReadsTypedFieldsStrictly) {
    const json::Json obj = json::parse(R"({"n": 3, "w": 3.0, "f": 2.5, "b": true, "s": "x", "z": null})");
    EXPECT_EQ(json::required<std::int64_t>(obj, "n"), 3);
    EXPECT_EQ(json::required<int>(obj, "w"), 3);
    EXPECT_EQ(json::required<double>(obj, "n"), 3.0);
    EXPECT_EQ(json::required<double>(obj, "f"), 2.5);
    EXPECT_TRUE(json::required<bool>(obj, "b"));
    EXPECT_EQ(json::required<std::string>(obj, "s"), "x");
    EXPECT_EQ(json::optional<int>(obj, "z"), std::nullopt);
    EXPECT_EQ(json::optional<int>(obj, "absent"), std::nullopt);

    EXPECT_THROW(json::required<int>(obj, "f"), Error);
    EXPECT_THROW(json::required<int>(obj, "s"), Error);
    EXPECT_THROW(json::required<bool>(obj, "n"), Error);
    EXPECT_THROW(json::required<std::string>(obj, "n"), Error);
    EXPECT_THROW(json::required<double>(obj, "absent"), Error);
    EXPECT_THROW(json::optional<int>(obj, "s"), Error);
    EXPECT_THROW(json::required<int>(json::parse("[1]"), "n"), Error);
}

TEST(JsonCodingTest, IntegersOutsideTheirRangeAreErrorsNotWrapped) {
    const json::Json obj = json::parse(
        R"({"big": 18446744073709551615, "huge": 1e30, "neg": -1, "max": 9223372036854775807, "f": 4.0})");
    EXPECT_THROW(json::required<std::int64_t>(obj, "big"), Error);
    EXPECT_THROW(json::required<std::int64_t>(obj, "huge"), Error);
    EXPECT_EQ(json::required<std::int64_t>(obj, "max"), INT64_MAX);
    EXPECT_EQ(json::required<std::uint64_t>(obj, "big"), UINT64_MAX);
    EXPECT_EQ(json::required<std::uint64_t>(obj, "f"), 4u);
    EXPECT_THROW(json::required<std::uint64_t>(obj, "neg"), Error);
    EXPECT_THROW(json::required<std::uint64_t>(obj, "huge"), Error);
}

TEST(JsonCodingTest, DatesUseThe2001Epoch) {
    const Date d = Date::since1970(978307200.0 + 12.5);
    EXPECT_EQ(json::fromDate(d), 12.5);
    json::Json obj{{"at", json::fromDate(d)}};
    EXPECT_EQ(json::requiredDate(obj, "at"), d);
    EXPECT_EQ(json::optionalDate(obj, "gone"), std::nullopt);
}

// The calendar turns a date into whole seconds and a year: a stored date beyond them must stop at the
// reader, or every view of it converts out of range.
TEST(JsonCodingTest, DatesOutsideTheYearsOneTo9999AreErrors) {
    const json::Json obj = json::parse(R"({"far": 1e300, "past": -1e300, "late": 252423993600,
        "lastSecond": 252423993599, "first": -63113904000, "early": -63113904001, "text": "2026"})");
    for (const char* key : {"far", "past", "late", "early", "text"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(json::requiredDate(obj, key), Error);
        EXPECT_THROW(json::optionalDate(obj, key), Error);
    }
    EXPECT_EQ(json::requiredDate(obj, "lastSecond").timeIntervalSince1970(), 253402300799.0);
    EXPECT_EQ(json::requiredDate(obj, "first").timeIntervalSince1970(), -62135596800.0);
}

TEST(JsonCodingTest, GarbageIsADecodingError) {
    EXPECT_THROW(json::parse("{\"a\": "), Error);
    EXPECT_THROW(json::parse("\xff\xfe"), Error);
    EXPECT_THROW(json::object(json::parse("[]"), "ledger"), Error);
}

// `levels` arrays, one inside the other, around `core`.
std::string nestedArrays(int levels, const std::string& core = "0") {
    return std::string(static_cast<std::size_t>(levels), '[') + core +
           std::string(static_cast<std::size_t>(levels), ']');
}

// Objects and arrays taking turns, `levels` in all.
std::string nestedMixed(int levels) {
    std::string text = "0";
    for (int level = 0; level < levels; ++level) {
        text = level % 2 == 0 ? "[" + text + "]" : R"({"k":)" + text + "}";
    }
    return text;
}

// Why `text` was refused; empty when it was read.
std::string refusal(const std::string& text) {
    try {
        json::parse(text);
        return {};
    } catch (const Error& e) {
        return e.what();
    }
}

struct DepthCase {
    const char* name;
    std::string text;
    bool fits;
};

TEST(JsonCodingTest, DocumentsNestedPastTheBoundAreErrors) {
    std::string wide = "{";
    for (int key = 0; key < 100; ++key) {
        // Two digits each, so that the keys read back in the order they were written.
        wide += (key == 0 ? "\"" : ",\"") + std::string(key < 10 ? "0" : "") + std::to_string(key) +
                "\":" + nestedArrays(json::maxDepth - 1);
    }
    wide += "}";
    const DepthCase cases[] = {
        {"SixtyThreeArrays", nestedArrays(63), true},
        {"SixtyFourArrays", nestedArrays(64), true},
        {"SixtyFiveArrays", nestedArrays(65), false},
        {"SixtyFourMixed", nestedMixed(64), true},
        {"SixtyFiveMixed", nestedMixed(65), false},
        {"AMillionArrays", nestedArrays(1'000'000), false},
        // Depth is what holds what, not how many containers there are.
        {"ManySiblingsEachAtTheBound", wide, true},
        {"BracketsInStringsAndKeys",
         nestedArrays(63, R"({"[[[[{{{{":"]]]]}}}}\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})"),
         true},
        {"BracketsInStringsBesideOneLevelTooMany", nestedArrays(65, R"("]]]]]]]]]]]]]]]]]]]")"), false},
        // A backslash escapes only the byte after it: "\\" ends its string, and the brackets after it count.
        {"BracketsAfterAnEscapedBackslash", nestedArrays(32, R"(["\\",)" + nestedArrays(33) + "]"), false},
        {"AnEscapedBackslashAtTheBound", nestedArrays(63, R"(["\\","\\\"[[["])"), true},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string refused = refusal(c.text);
        EXPECT_EQ(refused, c.fits ? "" : "nested deeper than 64 levels");
        if (refused.empty()) {
            EXPECT_EQ(json::parse(c.text).dump(), c.text) << "read whole";
        }
    }
}

// A ledger padded with brackets up to the read limit, never closed: refused for its depth, so the parse
// stopped at the 65th bracket rather than reading to the end, where it would fail on the syntax.
TEST(JsonCodingTest, AFileOfBracketsIsRefusedForItsDepth) {
    EXPECT_EQ(refusal(R"({"days": {}, "pad": )" + std::string(50'000'000, '[')),
              "nested deeper than 64 levels");
}

} // namespace
} // namespace halvrick

#include "core/JsonCoding.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

namespace halvrick::json {

namespace {

[[noreturn]] void wrongType(std::string_view key, std::string_view expected) {
    throw Error("\"" + std::string(key) + "\" must be " + std::string(expected));
}

// The reader of nlohmann's own parse, refusing the document at its first array or object past maxDepth:
// its callback parser would do the same, but costs time quadratic in the members of an object.
class BoundedReader : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using json_sax_dom_parser::json_sax_dom_parser;

    bool start_object(std::size_t members) {
        enter();
        return json_sax_dom_parser::start_object(members);
    }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t elements) {
        enter();
        return json_sax_dom_parser::start_array(elements);
    }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

private:
    void enter() {
        if (++depth_ > maxDepth) {
            throw Error("nested deeper than " + std::to_string(maxDepth) + " levels");
        }
    }

    int depth_ = 0;
};

} // namespace

Json parse(std::string_view text) {
    Json result;
    BoundedReader reader(result);
    try {
        // The reader throws at the first fault, so the parse has no failure left to return.
        Json::sax_parse(text, &reader);
    } catch (const Json::exception& e) {
        throw Error(std::string("not valid JSON: ") + e.what());
    }
    return result;
}

const Json& object(const Json& value, std::string_view what) {
    if (!value.is_object()) {
        wrongType(what, "an object");
    }
    return value;
}

const Json& member(const Json& obj, std::string_view key) {
    if (!obj.is_object()) {
        throw Error("expected an object holding \"" + std::string(key) + "\"");
    }
    const auto it = obj.find(key);
    if (it == obj.end()) {
        throw Error("missing key \"" + std::string(key) + "\"");
    }
    return *it;
}

bool asBool(const Json& value, std::string_view key) {
    if (!value.is_boolean()) {
        wrongType(key, "a boolean");
    }
    return value.get<bool>();
}

std::int64_t asInt(const Json& value, std::string_view key) {
    if (value.is_number_unsigned()) {
        const std::uint64_t u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(u);
        }
    } else if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        // A whole number written with a fraction part (3.0) still names an integer; the range is
        // checked before converting, which would otherwise be undefined for 1e30 or NaN.
        const double d = value.get<double>();
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d)) {
            return static_cast<std::int64_t>(d);
        }
    }
    wrongType(key, "an integer");
}

std::uint64_t asUInt64(const Json& value, std::string_view key) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (d >= 0 && d < 18446744073709551616.0 && d == std::trunc(d)) {
            return static_cast<std::uint64_t>(d);
        }
    }
    wrongType(key, "a non-negative integer");
}

double asDouble(const Json& value, std::string_view key) {
    if (!value.is_number()) {
        wrongType(key, "a number");
    }
    return value.get<double>();
}

Date asDate(const Json& value, std::string_view key) {
    // 0001-01-01 and 10000-01-01, both UTC, in seconds since 1970.
    constexpr double earliest = -62135596800.0;
    constexpr double latest = 253402300800.0;
    const Date date = Date::sinceReference(asDouble(value, key));
    if (!(date.timeIntervalSince1970() >= earliest && date.timeIntervalSince1970() < latest)) {
        wrongType(key, "a date within the years 1 to 9999");
    }
    return date;
}

std::string asString(const Json& value, std::string_view key) {
    if (!value.is_string()) {
        wrongType(key, "a string");
    }
    return value.get<std::string>();
}

} // namespace halvrick::json

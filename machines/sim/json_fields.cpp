#include "machines/sim/json_fields.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace sim {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& message)
{
    throw DescriptionError(path + ": " + message);
}

std::optional<uint64_t> ParseNumberText(const std::string& text)
{
    int base = 10;
    std::string_view digits = text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

}  // namespace

uint64_t JsonUnsigned(const nlohmann::json& value, const std::string& path, uint64_t max)
{
    std::optional<uint64_t> number;
    if (value.is_number_unsigned()) {
        number = value.get<uint64_t>();
    } else if (value.is_string()) {
        number = ParseNumberText(value.get<std::string>());
    }
    if (!number) {
        Fail(path, "expected a whole number not below 0 (or a string such as \"0x1F0\")");
    }
    if (*number > max) {
        Fail(path, std::to_string(*number) + " is out of range (at most " + std::to_string(max) + ")");
    }
    return *number;
}

std::string JsonByteString(const nlohmann::json& value, const std::string& path)
{
    if (!value.is_string()) {
        Fail(path, "expected a string");
    }
    const std::string utf8 = value.get<std::string>();
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
        } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            bytes += static_cast<char>((lead & 0x03) << 6 | (next & 0x3F));
        } else {
            Fail(path, "characters above U+00FF cannot stand for a byte");
        }
    }
    return bytes;
}

std::string ByteStringToUtf8(const std::string& bytes)
{
    std::string utf8;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | byte >> 6);
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::string HexOf(const uint8_t* bytes, std::size_t count)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        hex += kHex[bytes[i] >> 4];
        hex += kHex[bytes[i] & 0x0F];
    }
    return hex;
}

std::vector<uint8_t> JsonBytes(const nlohmann::json& value, const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            bytes.push_back(static_cast<uint8_t>(
                JsonUnsigned(value[i], path + "[" + std::to_string(i) + "]", 0xFF)));
        }
        return bytes;
    }
    if (!value.is_string()) {
        Fail(path, "expected an array of bytes or a string of hex digits");
    }
    const std::string text = value.get<std::string>();
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t') {
            if (high >= 0) {
                Fail(path, "hex digits come in pairs");
            }
            continue;
        }
        const int digit = HexDigit(c);
        if (digit < 0) {
            Fail(path, std::string("'") + c + "' is not a hex digit");
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) {
        Fail(path, "hex digits come in pairs");
    }
    return bytes;
}

JsonFields::JsonFields(const nlohmann::json& object, std::string path)
    : m_object(object), m_path(std::move(path))
{
    if (!m_object.is_object()) {
        Fail(m_path.empty() ? "machine description" : m_path, "expected an object");
    }
}

std::string JsonFields::PathOf(const std::string& name) const
{
    return m_path.empty() ? name : m_path + "." + name;
}

const nlohmann::json* JsonFields::Field(const std::string& name)
{
    m_read.insert(name);
    const auto it = m_object.find(name);
    return it == m_object.end() ? nullptr : &*it;
}

void JsonFields::Bool(const std::string& name, bool& field)
{
    if (const nlohmann::json* value = Field(name)) {
        if (!value->is_boolean()) {
            Fail(PathOf(name), "expected true or false");
        }
        field = value->get<bool>();
    }
}

void JsonFields::String(const std::string& name, std::string& field)
{
    if (const nlohmann::json* value = Field(name)) {
        if (!value->is_string()) {
            Fail(PathOf(name), "expected a string");
        }
        field = value->get<std::string>();
    }
}

void JsonFields::ByteString(const std::string& name, std::string& field, std::size_t maxLength)
{
    if (const nlohmann::json* value = Field(name)) {
        std::string bytes = JsonByteString(*value, PathOf(name));
        if (bytes.size() > maxLength) {
            Fail(PathOf(name), "at most " + std::to_string(maxLength) + " characters");
        }
        field = std::move(bytes);
    }
}

void JsonFields::Bytes(const std::string& name, std::vector<uint8_t>& field)
{
    if (const nlohmann::json* value = Field(name)) {
        field = JsonBytes(*value, PathOf(name));
    }
}

void JsonFields::ByteSet(const std::string& name, std::set<uint8_t>& field)
{
    if (const nlohmann::json* value = Field(name)) {
        if (!value->is_array()) {
            Fail(PathOf(name), "expected an array of byte values");
        }
        field.clear();
        for (std::size_t i = 0; i < value->size(); ++i) {
            field.insert(static_cast<uint8_t>(
                JsonUnsigned((*value)[i], PathOf(name) + "[" + std::to_string(i) + "]", 0xFF)));
        }
    }
}

void JsonFields::Choice(const std::string& name, const std::vector<std::string>& choices,
                        std::size_t& index)
{
    const nlohmann::json* value = Field(name);
    if (value == nullptr) {
        return;
    }
    std::string all;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (value->is_string() && value->get<std::string>() == choices[i]) {
            index = i;
            return;
        }
        all += (i == 0 ? "\"" : ", \"") + choices[i] + "\"";
    }
    Fail(PathOf(name), "expected one of " + all);
}

void JsonFields::Object(const std::string& name, const std::function<void(JsonFields&)>& read)
{
    if (const nlohmann::json* value = Field(name)) {
        JsonFields fields(*value, PathOf(name));
        read(fields);
        fields.RejectUnknown();
    }
}

void JsonFields::Array(const std::string& name,
                       const std::function<void(const nlohmann::json&, const std::string&)>& read)
{
    if (const nlohmann::json* value = Field(name)) {
        if (!value->is_array()) {
            Fail(PathOf(name), "expected an array");
        }
        for (std::size_t i = 0; i < value->size(); ++i) {
            read((*value)[i], PathOf(name) + "[" + std::to_string(i) + "]");
        }
    }
}

void JsonFields::Require(const std::string& name) { m_required.push_back(name); }

void JsonFields::RejectUnknown() const
{
    for (const auto& [name, value] : m_object.items()) {
        if (!m_read.contains(name)) {
            Fail(PathOf(name), "unknown field");
        }
    }
    for (const std::string& name : m_required) {
        if (!Has(name)) {
            Fail(PathOf(name), "missing");
        }
    }
}

}  // namespace sim

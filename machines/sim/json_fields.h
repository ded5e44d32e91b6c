// Reading a JSON object of a machine description field by field, with every
// error naming the field's path (controllers[0].primary.master.sectorCount)
// and every field the reader did not ask for reported as unknown.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number: a JSON unsigned integer, or a string in decimal or 0x-hex.
uint64_t JsonUnsigned(const nlohmann::json& value, const std::string& path, uint64_t max);

// A string of bytes: each character U+0000..U+00FF stands for that byte.
std::string JsonByteString(const nlohmann::json& value, const std::string& path);

// The inverse: each byte as the character U+0000..U+00FF.
std::string ByteStringToUtf8(const std::string& bytes);

// Bytes as a string of hex digit pairs.
std::string HexOf(const uint8_t* bytes, std::size_t count);

// Bytes as an array of numbers or as a string of hex digit pairs (blanks
// between them allowed).
std::vector<uint8_t> JsonBytes(const nlohmann::json& value, const std::string& path);

class JsonFields {
public:
    JsonFields(const nlohmann::json& object, std::string path);

    bool Has(const std::string& name) const { return m_object.contains(name); }
    // The field's JSON value, or null when it is not there; marks it as read.
    const nlohmann::json* Field(const std::string& name);
    std::string PathOf(const std::string& name) const;

    template <typename T>
    void Unsigned(const std::string& name, T& field)
    {
        if (const nlohmann::json* value = Field(name)) {
            field = static_cast<T>(JsonUnsigned(*value, PathOf(name), std::numeric_limits<T>::max()));
        }
    }
    template <typename T>
    void UnsignedUpTo(const std::string& name, T& field, uint64_t max)
    {
        if (const nlohmann::json* value = Field(name)) {
            field = static_cast<T>(JsonUnsigned(*value, PathOf(name), max));
        }
    }
    void Bool(const std::string& name, bool& field);
    void String(const std::string& name, std::string& field);
    // A byte string of at most maxLength characters.
    void ByteString(const std::string& name, std::string& field, std::size_t maxLength);
    void Bytes(const std::string& name, std::vector<uint8_t>& field);
    void ByteSet(const std::string& name, std::set<uint8_t>& field);
    // One of the names; gives its index.
    void Choice(const std::string& name, const std::vector<std::string>& choices, std::size_t& index);
    // Calls read for the object at name, if there is one.
    void Object(const std::string& name, const std::function<void(JsonFields&)>& read);
    // Calls read for each element of the array at name with its path.
    void Array(const std::string& name,
               const std::function<void(const nlohmann::json&, const std::string&)>& read);

    // The field must be there; RejectUnknown says so when it is not, after
    // naming any unknown field (most often the misspelt required one).
    void Require(const std::string& name);

    // Throws for the first field no reader asked for, then for the first
    // required field that is missing.
    void RejectUnknown() const;

private:
    const nlohmann::json& m_object;
    std::string m_path;
    std::set<std::string> m_read;
    std::vector<std::string> m_required;
};

}  // namespace sim

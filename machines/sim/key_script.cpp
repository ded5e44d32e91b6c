/*
 * Turns a key script into a flat list of keys, each carrying the conditions written before it.
 * Parser takes the tokens in order: a condition token fills in the key being prepared, and a key
 * token completes it, appends it once or repeatedly and starts a new one. The first bad token ends
 * the run, and the result then holds an error and no keys. KeyWordOf does the name lookup and can
 * also be called on its own.
 */
#include "machines/sim/key_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/key_words.h"

namespace sim {

namespace {

constexpr uint64_t kMicrosPerSecond = 1000000;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

// Folds only the first argument, so the second must already be in capitals. The cast keeps
// negative char values away from std::toupper, which is undefined for them.
bool EqualsUpper(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i]) {
            return false;
        }
    }
    return true;
}

// The whole text must be consumed: "12" gives 12, while "12x", "-1", an empty text and a value
// beyond 64 bits give nothing.
std::optional<uint64_t> ParseCount(std::string_view text)
{
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "1.5" gives 1500000. Writing the test as !(seconds >= 0) also rejects NaN, which from_chars can
// parse, and the upper bound keeps the product within the range of llround.
std::optional<uint64_t> ParseSecondsAsMicros(std::string_view text)
{
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0) ||
        seconds > 1e9) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(std::llround(seconds * kMicrosPerSecond));
}

// The tokens are views into the text, which must outlive them. A '#' also ends a token it touches,
// so "F10#save" yields F10.
std::vector<std::string_view> SplitTokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else if (IsSeparator(text[i])) {
            ++i;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !IsSeparator(text[i]) && text[i] != '#') {
                ++i;
            }
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

class Parser {
public:
    KeyScriptParse Run(std::string_view text)
    {
        for (std::string_view token : SplitTokens(text)) {
            // SplitTokens yields no empty token, so front() has a character to read.
            const bool ok = token.front() == '@' ? Condition(token) : Keys(token);
            if (!ok) {
                return m_result;
            }
        }
        if (m_pending) {
            Fail("a condition without a key after it");
        }
        return std::move(m_result);
    }

private:
    // Conditions add up until the next key: "@cmd=5 @t=2 F10" holds F10 to both. Giving the same
    // condition again replaces its earlier value.
    bool Condition(std::string_view token)
    {
        if (token.starts_with("@cmd=")) {
            const std::optional<uint64_t> count = ParseCount(token.substr(5));
            if (!count) {
                return Fail("\"" + std::string(token) + "\": the command count must be a whole number");
            }
            m_next.afterCommands = *count;
        } else if (token.starts_with("@t=")) {
            const std::optional<uint64_t> micros = ParseSecondsAsMicros(token.substr(3));
            if (!micros) {
                return Fail("\"" + std::string(token) +
                            "\": the time must be seconds, such as 12 or 1.5");
            }
            m_next.atMicros = *micros;
        } else if (EqualsUpper(token, "@WAIT")) {
            m_next.whenWaiting = true;
        } else {
            return Fail("\"" + std::string(token) +
                        "\": unknown condition (use @cmd=N, @t=SECONDS or @wait)");
        }
        m_pending = true;
        return true;
    }

    // "F10*3" appends three equal entries, so each repeat carries the same conditions. Only the
    // first '*' splits the token; "F10*2*3" fails because "2*3" is no count.
    bool Keys(std::string_view token)
    {
        std::string_view name = token;
        uint64_t repeat = 1;
        if (const std::size_t star = token.find('*'); star != std::string_view::npos) {
            name = token.substr(0, star);
            const std::optional<uint64_t> count = ParseCount(token.substr(star + 1));
            if (!count || *count == 0 || *count > kMaxRepeat) {
                return Fail("\"" + std::string(token) + "\": the repeat count must be 1 to 1000");
            }
            repeat = *count;
        }
        const std::optional<uint16_t> keyWord = KeyWordOf(name);
        if (!keyWord) {
            return Fail("\"" + std::string(token) + "\": unknown key name");
        }
        m_next.keyWord = *keyWord;
        for (uint64_t i = 0; i < repeat; ++i) {
            m_result.keys.push_back(m_next);
        }
        // Conditions belong to one key token, so the next key starts without any.
        m_next = ScriptedKey{};
        m_pending = false;
        return true;
    }

    // Drops the keys accepted so far, so a caller never gets half a script, and returns false so
    // that callers can write return Fail(...).
    bool Fail(std::string message)
    {
        m_result.keys.clear();
        m_result.error = "key script: " + std::move(message);
        return false;
    }

    static constexpr uint64_t kMaxRepeat = 1000;

    KeyScriptParse m_result;
    ScriptedKey m_next;
    bool m_pending = false;
};

}  // namespace

std::optional<uint16_t> KeyWordOf(std::string_view name)
{
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name.front());
        // The character keeps its case in the key word, unlike the named keys below, which match
        // in any case. Other single characters fall through to the names.
        if (std::isalnum(c)) {
            return platform::KeyWord(platform::kUsScanCodes.Of(c), c);
        }
    }
    for (const platform::NamedKey& key : platform::kNamedKeys) {
        if (EqualsUpper(name, key.name)) {
            return key.keyWord;
        }
    }
    return std::nullopt;
}

KeyScriptParse ParseKeyScript(std::string_view text) { return Parser().Run(text); }

}  // namespace sim

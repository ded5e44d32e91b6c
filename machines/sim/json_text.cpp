/*
 * Parses JSON through nlohmann::json while a callback tracks where the parser stands, so that an
 * error can name the field it concerns. ParseJsonText creates one JsonPosition per call and passes
 * it each parser event; the position keeps a stack of open objects and arrays, from which Path
 * builds the name. Repeated keys and excessive depth are thrown from inside the callback, while
 * the parser's own exceptions are translated afterwards.
 */
#include "machines/sim/json_text.h"

#include <set>
#include <string>
#include <vector>

#include "machines/sim/json_fields.h"

namespace sim {

namespace {

using Event = nlohmann::json::parse_event_t;

// Far deeper than either format goes; a deeper text is an attack on memory.
constexpr std::size_t kMaxDepth = 64;

// Where the parser stands: one frame per open object or array.
class JsonPosition {
public:
    bool Follow(Event event, const nlohmann::json& parsed)
    {
        switch (event) {
        case Event::object_start:
        case Event::array_start:
            // Checked before the push, so 64 open levels are accepted and the 65th throws with the
            // path of the value that would have opened it.
            if (m_frames.size() == kMaxDepth) {
                throw DescriptionError(Path() + ": nested deeper than " + std::to_string(kMaxDepth) +
                                       " levels");
            }
            m_frames.emplace_back(event == Event::array_start);
            break;
        case Event::key:
            TakeKey(parsed.get<std::string>());
            break;
        case Event::object_end:
        case Event::array_end:
            // The pop must come first: the closed container is itself an element of its parent,
            // whose index then advances.
            m_frames.pop_back();
            EndElement();
            break;
        case Event::value:
            EndElement();
            break;
        }
        // True keeps the value; false would make the parser drop it from the result.
        return true;
    }

    // The path of the value being read: fields joined by dots, array
    // elements by their index.
    std::string Path() const
    {
        // In {"a":[1,{"b":2}]} the frames at b are key a, index 1 and key b, giving a[1].b.
        std::string path;
        for (const Frame& frame : m_frames) {
            if (frame.array) {
                path += "[" + std::to_string(frame.index) + "]";
            } else {
                path += (path.empty() ? "" : ".") + frame.key;
            }
        }
        return path;
    }

private:
    struct Frame {
        explicit Frame(bool isArray) : array(isArray) {}

        bool array;
        std::size_t index = 0;
        std::string key;
        std::set<std::string> keys;
    };

    void TakeKey(const std::string& key)
    {
        Frame& frame = m_frames.back();
        // Set before the duplicate check so that Path names the repeated key.
        frame.key = key;
        if (!frame.keys.insert(key).second) {
            throw DescriptionError(Path() + ": given twice in one object");
        }
    }

    void EndElement()
    {
        // No frame is left once the top-level value ends; in an object the next key event moves
        // the position instead.
        if (!m_frames.empty() && m_frames.back().array) {
            ++m_frames.back().index;
        }
    }

    std::vector<Frame> m_frames;
};

}  // namespace

nlohmann::json ParseJsonText(std::string_view text)
{
    // Declared outside the try so that the handler can still ask for the path after the parser has
    // thrown.
    JsonPosition position;
    try {
        return nlohmann::json::parse(text, [&position](int, Event event, nlohmann::json& parsed) {
            return position.Follow(event, parsed);
        });
    } catch (const nlohmann::json::parse_error& e) {
        throw DescriptionError("not valid JSON at byte " + std::to_string(e.byte));
    } catch (const nlohmann::json::out_of_range&) {
        const std::string path = position.Path();
        throw DescriptionError((path.empty() ? std::string("the top level") : path) +
                               ": a number too large to hold");
    } catch (const nlohmann::json::exception& e) {
        throw DescriptionError(std::string("not valid JSON (") + e.what() + ")");
    }
}

}  // namespace sim

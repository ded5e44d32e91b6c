// The live table of a shelf run on a terminal, drawn with ncursesw: a title,
// the column header, one row per drive and a status line. Rows that do not
// fit scroll with the arrow and page keys, and the status line counts them.
#pragma once

#include <string>

#include "shelf/shelf_display.h"

namespace shelf {

class TerminalDisplay : public ShelfDisplay {
public:
    explicit TerminalDisplay(std::string title);
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    // Takes the terminal; false, with the reason, when it cannot.
    bool Open(std::string& error);

    void Started(const DriveRow& /*drive*/) override {}
    void Ended(const DriveRow& /*drive*/, TimePoint /*now*/) override {}
    void Show(const std::vector<DriveRow>& drives, TimePoint now, bool stopping) override;
    int InputFd() const override;
    void TakeInput() override;
    void Resize() override;
    void Close(const std::vector<DriveRow>& drives, TimePoint now) override;

private:
    void DrawRow(int line, const DriveRow& drive, const std::string& text);
    void DrawStatusLine(const std::vector<DriveRow>& drives, int hidden, bool stopping);

    std::string m_title;
    bool m_open = false;
    bool m_colours = false;
    int m_firstRow = 0;
    int m_visibleRows = 0;
};

}  // namespace shelf

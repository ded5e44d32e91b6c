// A shelf run without a terminal: a line on standard output when a drive
// starts and when it ends, so that a log shows the order of the ends.
#pragma once

#include "shelf/shelf_display.h"

namespace shelf {

class LineDisplay : public ShelfDisplay {
public:
    void Started(const DriveRow& drive) override;
    void Ended(const DriveRow& drive, TimePoint now) override;
    void Show(const std::vector<DriveRow>& /*drives*/, TimePoint /*now*/, bool /*stopping*/) override {}
    void Close(const std::vector<DriveRow>& drives, TimePoint now) override;
};

}  // namespace shelf

// A decoded test record for people (text) and for scripts (JSON in the
// report's vocabulary), as hdvx-record prints it.
#pragma once

#include <string>

#include "record/record_decoder.h"
#include "report/report_document.h"

namespace report {

inline constexpr int kRecordFormatVersion = 1;

// source: where the record came from ("kind" and its own fields);
// logAddress: the page it was read from, 0 for a raw file.
Json RecordJson(const record::DecodedRecord& rec, const Json& source, uint8_t logAddress);

std::string RecordText(const record::DecodedRecord& rec, const std::string& sourceText,
                       uint8_t logAddress);

}  // namespace report

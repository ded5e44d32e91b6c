// The facts of the drive just identified, as the run observer receives them.
#pragma once

#include <cstdint>

#include "app/chdvx.h"
#include "platform/run_observer.h"

namespace observed {

// The identity of the drive the members describe, classified as kind; no
// drive gives empty strings. Only a supported drive has its family's log.
platform::ObservedDrive DriveFacts(const CHdvx& app, uint8_t position, platform::ObservedKind kind);

// The survey's kind codes (configlist::kKind...) in the observer's terms.
platform::ObservedKind KindOf(uint8_t surveyKind);

}  // namespace observed

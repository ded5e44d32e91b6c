// The names under which the diagnostics and record tests still reach the
// shared application fixture of tests/support.
#pragma once

#include "tests/support/app_pc.h"

namespace testpc {

using SimPc = support::AppPc;
using support::KorvaneDrive;
using support::kKeyEnter;
using support::kKeyF10;

}  // namespace testpc

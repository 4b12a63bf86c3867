#pragma once

namespace velmora::fuzz {

// Sends the error log nowhere: a fuzz run provokes failures by the million.
void SilenceErrorLog();

}  // namespace velmora::fuzz

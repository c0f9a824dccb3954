// The share of free pages at which a start compacts the database file, in
// percent of its pages: the build's LEDGERLY_COMPACT_FREE_PERCENT (10 unless
// changed; 0 compacts at every start).
#pragma once

namespace ledgerly {

int CompactionThresholdPercent();

}  // namespace ledgerly

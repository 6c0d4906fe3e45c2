// The private statics of the well's mechanics, reset together by reset_well().
#pragma once

namespace pw::well_detail {

void reset_piece_statics();    // newblnum 2, both key latches 0
void reset_counter_statics();  // both counters' texts and saved backgrounds cleared

}  // namespace pw::well_detail

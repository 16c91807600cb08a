#pragma once
// Shows a block list in an information list: rows of blocked publishers show the blocked
// text, and the list repaints whenever the block list changes, so blocking or unblocking
// a publisher shows in every list at its next paint.

namespace kemo {

class BlockList;
class CMessageListUI;

// Sets `list`'s block check to `blocks` and subscribes a repaint of `list` to its changes;
// the subscription ends when `list` is destroyed. `blocks` must outlive `list` (the
// shared block list lives to the end of the program).
void link_block_list(CMessageListUI& list, BlockList& blocks);

}  // namespace kemo

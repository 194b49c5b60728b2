/*
 * Stores copies of the frame's UI lists in reusable slots and hands out pointers to them in draw
 * order. Submit marks the order dirty, Sorted rebuilds it on demand, and Clear resets the used
 * count but keeps the slots.
 */
#include <algorithm>

#include "platform/render/ui_draw_list.h"

namespace zen {
namespace {
struct Queue {
  std::vector<UiDrawList> lists;  // slots reused across frames so steady frames do not allocate
  size_t used = 0;
  std::vector<const UiDrawList*> sorted;
  bool dirty = false;
};
Queue& Q() {
  static Queue q;
  return q;
}
}  // namespace

void UiDrawQueue::Submit(const UiDrawList& list) {
  Queue& q = Q();
  // Growing the vector may move the slots, so pointers from an earlier Sorted call must not be
  // used after a Submit.
  if (q.used == q.lists.size()) q.lists.emplace_back();
  UiDrawList& slot = q.lists[q.used++];
  slot.quads.assign(list.quads.begin(), list.quads.end());
  slot.sortOrder = list.sortOrder;
  q.dirty = true;
}

const std::vector<const UiDrawList*>& UiDrawQueue::Sorted() {
  Queue& q = Q();
  if (q.dirty || q.sorted.size() != q.used) {
    q.sorted.clear();
    for (size_t i = 0; i < q.used; ++i) q.sorted.push_back(&q.lists[i]);
    std::stable_sort(q.sorted.begin(), q.sorted.end(),
                     [](const UiDrawList* a, const UiDrawList* b) { return a->sortOrder < b->sortOrder; });
    q.dirty = false;
  }
  return q.sorted;
}

int UiDrawQueue::listCount() { return int(Q().used); }

void UiDrawQueue::Clear() {
  Queue& q = Q();
  // Clearing the quads drops their texture references but keeps their storage.
  for (size_t i = 0; i < q.used; ++i) q.lists[i].quads.clear();
  q.used = 0;
  q.sorted.clear();
  q.dirty = false;
}

}  // namespace zen

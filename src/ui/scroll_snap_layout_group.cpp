/*
 * Lays the active children of a container out in a row and moves the container so that one of them
 * stands at the centre. Initialize collects the items, places them and measures their distance, in
 * that order; DistancePass then sets initializeDone, which gates selecting and moving. The pointer
 * handlers, CenterOn and Flick change just the drag, glide and target state. Update acts on it
 * each frame: it finds the item nearest the centre, scales the items, then moves the container by
 * glide, target or snap, and finally bends the row if asked.
 */
#include "ui/scroll_snap_layout_group.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas/scroll_rect.h"
#include "platform/render/screen.h"
#include "platform/scene/log.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

namespace {
float Axis(zen::Vec2 v, ScrollType t) { return t == ScrollType::Horizontal ? v.x : v.y; }
float Axis(zen::Vec3 v, ScrollType t) { return t == ScrollType::Horizontal ? v.x : v.y; }

// Local position of a UI object through its layout rectangle (which would otherwise take the
// transform's place again at the next layout), or of a plain object.
zen::Vec3 Local(zen::GameObject* g) {
  if (auto* rt = g->GetComponent<zen::RectTransform>()) {
    zen::Vec2 a = rt->anchoredPosition();
    return {a.x, a.y, g->transform().localPosition().z};
  }
  return g->transform().localPosition();
}
// For a layout rectangle p.z is not used; a plain object takes all three values.
void SetLocal(zen::GameObject* g, zen::Vec3 p) {
  if (auto* rt = g->GetComponent<zen::RectTransform>())
    rt->SetAnchoredPosition({p.x, p.y});
  else
    g->transform().SetLocalPosition(p);
}
}  // namespace

void ScrollSnapLayoutGroup::RegisterMessages(zen::MessageTable& t) {
  t.Add("OnBeginDrag", &ScrollSnapLayoutGroup::OnBeginDrag);
  t.Add("OnDrag", &ScrollSnapLayoutGroup::OnDrag);
  t.Add("OnEndDrag", &ScrollSnapLayoutGroup::OnEndDrag);
  t.Add("OnPointerDown", &ScrollSnapLayoutGroup::OnPointerDown);
  t.Add("OnPointerClick", &ScrollSnapLayoutGroup::OnPointerClick);
}

void ScrollSnapLayoutGroup::Initialize() {
  if (!cam) cam = zen::Camera::main();
  initializeDone = false;
  SetItems();
  // Placing comes before measuring, because DistancePass reads the positions this call writes.
  SpacingPass(scrollType);
  DistancePass(scrollType);
  currentScrollType = scrollType;
  if (auto* sr = GetComponent<zen::ScrollRect>()) {
    sr->horizontal = scrollType == ScrollType::Horizontal;
    sr->vertical = scrollType == ScrollType::Verical;
  }
}

void ScrollSnapLayoutGroup::SetItems() {
  items.clear();
  if (!scrollPanel) return;
  for (zen::Transform* c : scrollPanel->transform().children())
    if (c->gameObject().activeSelf()) items.emplace_back(&c->gameObject());
}

int ScrollSnapLayoutGroup::GetItemCount() const {
  int n = 0;
  if (scrollPanel)
    for (zen::Transform* c : scrollPanel->transform().children()) n += c->gameObject().activeSelf();
  return n;
}

void ScrollSnapLayoutGroup::RefreshList() {
  // Compares counts alone, so exchanging one active child for another does not rebuild the list.
  if (GetItemCount() != int(items.size())) Initialize();
}

void ScrollSnapLayoutGroup::MoveTo(zen::GameObject* item) {
  if (!item || !scrollPanel) return;
  zen::Vec3 panel = Local(&scrollPanel->gameObject());
  zen::Vec3 p = Local(item);
  // Moving the container by the negative of the item's position brings that item to the centre: an
  // item at x = 300 needs the container at x = -300. The other axis keeps the container's value.
  // The result is just stored here; SpacingPass applies it.
  initialPos = scrollType == ScrollType::Horizontal ? zen::Vec3{-p.x, panel.y, panel.z}
                                                    : zen::Vec3{panel.x, -p.y, panel.z};
  zen::Log::Infof("ScrollSnapLayoutGroup: start on %s", item->name().c_str());
}

void ScrollSnapLayoutGroup::SpacingPass(ScrollType type) {
  if (!scrollPanel) return;
  // Each new layout puts the container back at initialPos, so the scroll position reached by then
  // is lost.
  SetLocal(&scrollPanel->gameObject(), initialPos);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    // With spacing 150 the items stand at 0, 150, 300; with -150 at 0, -150, -300.
    float d = float(i) * spacing;
    SetLocal(items[i].get(), type == ScrollType::Horizontal ? zen::Vec3{d, 0, 0} : zen::Vec3{0, d, 0});
  }
  currentSpacing = spacing;
}

void ScrollSnapLayoutGroup::DistancePass(ScrollType type) {
  // The distance is measured between the first two items, so a row with fewer stays uninitialised:
  // nothing is selected and centredItem returns null.
  if (items.size() < 2 || !items[0] || !items[1]) {
    initializeDone = false;
    return;
  }
  // Keeps one slot per item; Update indexes distance by item number.
  distance.assign(items.size(), 0);
  auto anchored = [&](zen::GameObject* g) {
    auto* rt = g->GetComponent<zen::RectTransform>();
    return rt ? Axis(rt->anchoredPosition(), type) : Axis(g->transform().localPosition(), type);
  };
  // Holds the size of the gap without its sign, cut to a whole number. Code that turns it into a
  // position takes the direction from spacing.
  itemDistance = int(std::fabs(anchored(items[1].get()) - anchored(items[0].get())));
  // A zero gap counts as no layout, as positions could not be told apart.
  initializeDone = itemDistance > 0;
}

float ScrollSnapLayoutGroup::ContentPos() const {
  return scrollPanel ? Axis(scrollPanel->anchoredPosition(), scrollType) : 0;
}

void ScrollSnapLayoutGroup::SetContentPos(float v) {
  if (!scrollPanel) return;
  zen::Vec2 p = scrollPanel->anchoredPosition();
  (scrollType == ScrollType::Horizontal ? p.x : p.y) = v;
  scrollPanel->SetAnchoredPosition(p);
}

// The item that stands in the centre when the container is at `contentPos`.
int ScrollSnapLayoutGroup::ItemAt(float contentPos) const {
  if (itemDistance <= 0) return 0;
  // The container moves against the row: with spacing 150, item 2 is centred at -300. A position
  // of -310 gives -310 / -150 = 2.07, which rounds to item 2.
  float s = spacing < 0 ? 1.f : -1.f;
  return Clamp(int(std::lround(contentPos / (s * float(itemDistance)))));
}

int ScrollSnapLayoutGroup::Clamp(int index) const {
  // An empty list yields 0, which is then not a valid index; the inner max keeps the upper bound
  // from falling below the lower one.
  return std::clamp(index, 0, std::max(0, int(items.size()) - 1));
}

void ScrollSnapLayoutGroup::LerpToItem(int position) {
  // The share of the remaining way covered this frame: about two thirds at 60 frames per second,
  // and all of it once a frame lasts 0.025 s or longer.
  float k = std::min(1.f, zen::Time::deltaTime() * 40);
  float now = ContentPos();
  SetContentPos(now + (float(position) - now) * k);
}

bool ScrollSnapLayoutGroup::IsOutOfScreen(zen::GameObject* item) const {
  if (!item) return true;
  // UI world positions are screen pixels here (overlay and camera canvases lay out alike).
  float x = item->transform().position().x;
  if (auto* c = cam.get(); c && !item->GetComponent<zen::RectTransform>())
    x = c->WorldToScreenPoint(item->transform().position()).x;
  // With a width of 1080 and a margin of 50, x from -50 to 1130 counts as on screen.
  return x - offsetToHideItems > float(zen::Screen::width()) || x + offsetToHideItems < 0;
}

zen::GameObject* ScrollSnapLayoutGroup::centredItem() const {
  // minItemNum is kept when the list is rebuilt, so it may lie past the end until the next Update.
  if (!initializeDone || minItemNum < 0 || minItemNum >= int(items.size())) return nullptr;
  return items[size_t(minItemNum)].get();
}

int ScrollSnapLayoutGroup::ItemIndexOf(zen::GameObject* hit) const {
  // Climbs from the hit object through its parents, so a hit on a picture or label inside an item
  // counts as that item.
  for (zen::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].get() == &t->gameObject()) return int(i);
  return -1;
}

void ScrollSnapLayoutGroup::OnBeginDrag(zen::PointerEventData&) {
  isDragging = true;
  gliding_ = false;
  target_ = -1;
  velocity_ = 0;
  // Together with the zero speed this makes the first speed sample start from where the drag
  // began.
  lastPos_ = ContentPos();
  dragStartItem_ = minItemNum;
}

void ScrollSnapLayoutGroup::OnDrag(zen::PointerEventData&) {}

void ScrollSnapLayoutGroup::OnEndDrag(zen::PointerEventData&) {
  isDragging = false;
  // A release at snapSpeed or slower skips the glide, and Update snaps to the nearest item.
  gliding_ = std::fabs(velocity_) > snapSpeed;
}

void ScrollSnapLayoutGroup::OnPointerDown(zen::PointerEventData&) {
  gliding_ = false;
  velocity_ = 0;
}

void ScrollSnapLayoutGroup::OnPointerClick(zen::PointerEventData& data) {
  // A click that ends a drag is not a tap.
  if (data.dragging) return;
  int i = ItemIndexOf(data.pointerEnter.get());
  if (i >= 0 && i != minItemNum) CenterOn(i);
}

void ScrollSnapLayoutGroup::CenterOn(int index) {
  if (!initializeDone) return;
  target_ = Clamp(index);
  gliding_ = false;
  velocity_ = 0;
}

void ScrollSnapLayoutGroup::Flick(int delta) {
  // Has to be called after OnEndDrag, since it does nothing while a drag is on.
  if (!initializeDone || isDragging || delta == 0) return;
  // Where the glide would come to rest: the speed falls off exponentially until the snap speed.
  float rest = ContentPos();
  if (gliding_) {
    float k = -std::log(decelerationRate);
    float v = velocity_;
    // Distance left until the speed falls to snapSpeed. With the default factor k is about 2.0, so
    // a speed of 1200 travels (1200 - 300) / 2.0, roughly 450 units, or three items at spacing
    // 150. copysign makes the same formula work in the negative direction.
    rest += (v - std::copysign(snapSpeed, v)) / k;
  }
  // A centring already under way is left alone. CenterOn clamps, so a flick outwards at either end
  // returns to the end item.
  if (target_ < 0 && ItemAt(rest) == dragStartItem_) CenterOn(dragStartItem_ + delta);
}

void ScrollSnapLayoutGroup::Update() {
  const float dt = zen::Time::deltaTime();
  if (spacing != currentSpacing) {
    // Uses the direction of the present layout; a changed direction is handled by the next block.
    SpacingPass(currentScrollType);
    DistancePass(currentScrollType);
  }
  if (scrollType != currentScrollType) {
    initializeDone = false;
    if (auto* sr = GetComponent<zen::ScrollRect>()) {
      sr->horizontal = scrollType == ScrollType::Horizontal;
      sr->vertical = scrollType == ScrollType::Verical;
    }
    SpacingPass(scrollType);
    DistancePass(scrollType);
    currentScrollType = scrollType;
  }

  if (initializeDone && centerTransform) {
    bool valid = true;
    const float centre = Axis(centerTransform->position(), scrollType);
    for (size_t j = 0; j < items.size(); ++j) {
      // One destroyed item clears initializeDone, which halts selecting and moving until the
      // layout is built again.
      if (!items[j]) {
        valid = false;
        break;
      }
      distance[j] = std::fabs(centre - Axis(items[j]->transform().position(), scrollType));
    }
    if (!valid) {
      initializeDone = false;
    } else {
      const float m = *std::min_element(distance.begin(), distance.end());
      const float k = std::min(1.f, dt * 10);
      for (size_t i = 0; i < items.size(); ++i) {
        zen::GameObject* item = items[i].get();
        if (!IsOutOfScreen(item) && !item->activeSelf()) item->SetActive(true);
        float size = deselectedSize;
        // The exact comparison works because m is one of these very values.
        if (distance[i] == m) {
          CURRENT_ITEM_IND = minItemNum = int(i);
          // selectedObject is not updated while there are no listeners, so one added later can
          // still be told of the item already centred. It is set before the call, so a listener
          // reads the new value.
          if (!OnSelect.Empty() && selectedObject.get() != item) {
            selectedObject = item;
            OnSelect.Invoke(item);
          }
          size = selectedSize;
        }
        zen::Vec3 s = item->transform().localScale();
        // Eases the scale: at 60 frames per second a sixth of the gap closes per frame, so 1
        // heading for 2 becomes about 1.17.
        item->transform().SetLocalScale(s + (zen::Vec3{size, size, size} - s) * k);
      }

      const float sign = spacing < 0 ? 1.f : -1.f;
      const float now = ContentPos();
      // The order sets the priority: drag, glide, chosen target, then nearest item. While
      // dragging, the container is just measured here and not moved.
      if (isDragging) {
        // The drag's speed, smoothed over the last frames, is what a release glides with.
        if (dt > 0) velocity_ += ((now - lastPos_) / dt - velocity_) * std::min(1.f, dt * 10);
        lastPos_ = now;
      } else if (gliding_) {
        float next = now + velocity_ * dt;
        // Raising the factor to dt makes the decay independent of the frame rate: at 0.135 a speed
        // of 1000 is 135 after one second.
        velocity_ *= std::pow(decelerationRate, dt);
        // Past either end item the glide stops and the snap pulls the row back.
        const float a = 0, b = sign * float(itemDistance) * float(items.size() - 1);
        if (std::fabs(velocity_) < snapSpeed || next > std::max(a, b) || next < std::min(a, b))
          gliding_ = false;
        // Five items at spacing 150 give b = -600, so the container is held between -600 and 0.
        SetContentPos(std::clamp(next, std::min(a, b), std::max(a, b)));
      } else if (target_ >= 0) {
        LerpToItem(int(float(itemDistance) * float(target_) * sign));
        // Once the target is the nearest item it can be dropped: the snap below heads for the same
        // position.
        if (minItemNum == target_) target_ = -1;
      } else {
        LerpToItem(int(float(itemDistance) * float(minItemNum) * sign));
      }
    }
  }

  if (circular && !items.empty()) {
    // The shift grows by one step per item on both sides of the centred one: with five items, item
    // 2 centred and a step of 35, the x offsets are 70, 35, 0, 35, 70.
    const float step = rightCircular ? curveAmount : -curveAmount;
    const float k = dt / 0.2f;
    auto bend = [&](zen::GameObject* g, float offset) {
      if (!g) return;
      zen::Vec3 p = Local(g);
      SetLocal(g, {p.x + (offset - p.x) * k, p.y, p.z + (0 - p.z) * k});
    };
    float offset = 0;
    for (size_t j = size_t(CURRENT_ITEM_IND) + 1; j < items.size(); ++j) {
      offset += step;
      bend(items[j].get(), offset);
    }
    offset = 0;
    // CURRENT_ITEM_IND may exceed a list that has shrunk, so the walk back starts at the last item
    // at most.
    for (int j = std::min(CURRENT_ITEM_IND, int(items.size()) - 1); j >= 0; --j) {
      bend(items[size_t(j)].get(), offset);
      offset += step;
    }
  }
}

// ScrollSnapLayoutGroup: the shop's carousel. Items stand in one row (or column) at a fixed spacing
// inside the content of a scroll view on the same object. The row follows the finger one for one;
// released with speed it glides on, slowing down, and then snaps so that the item nearest to the
// centre stands in the centre. The centred item grows to the selected size, the others shrink, and
// each change of the centred item is announced once through OnSelect. A tap on a side item
// centres it. Optionally the items bend away from the centre line (a curved list).
#pragma once

#include <vector>

#include "platform/canvas/pointer_event_data.h"
#include "platform/canvas/rect_transform.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/messages.h"

enum class ScrollType { Horizontal = 0, Verical = 1 };

class ScrollSnapLayoutGroup : public zen::Behaviour {
 public:
  ScrollType scrollType = ScrollType::Horizontal;
  /// Bend the row; `rightCircular` picks the side, `curveAmount` the shift per item step.
  bool circular = false;
  bool rightCircular = false;
  float curveAmount = 35;
  /// The items, in row order (the active direct children of `scrollPanel`).
  std::vector<zen::Ref<zen::GameObject>> items;
  /// Distance between neighbouring items along the row (may be negative).
  float spacing = 150;
  /// Uniform scales of the centred item and of the others.
  float selectedSize = 2;
  float deselectedSize = 1;
  /// Screen margin of the off-screen test, pixels.
  float offsetToHideItems = 50;
  /// The item container (the scroll view's content) and the marker at the view's centre.
  zen::Ref<zen::RectTransform> scrollPanel;
  zen::Ref<zen::Transform> centerTransform;
  /// The item last announced through OnSelect.
  zen::Ref<zen::GameObject> selectedObject;
  zen::Ref<zen::GameObject> putItemsUnderThisObject;
  /// Index of the centred item, read by the curved list.
  int CURRENT_ITEM_IND = 0;
  /// Raised with the newly centred item.
  zen::Event<void(zen::GameObject*)> OnSelect;

  // The release glide: speed keeps decaying by this factor per second, and below `snapSpeed`
  // (content units per second) the snap to the nearest item takes over.
  float decelerationRate = 0.135f;
  float snapSpeed = 300;

  static void RegisterMessages(zen::MessageTable& t);

  void Awake() override { Initialize(); }
  void Update() override;

  /// Takes the items and builds the layout for the current direction.
  void Initialize();
  void SetItems();
  int GetItemCount() const;
  void RefreshList();
  /// Makes `item` the centred one the next time the layout is built (before initialisation, or when
  /// the spacing or direction changes).
  void MoveTo(zen::GameObject* item);
  /// One step of the snap towards the container position `position`.
  void LerpToItem(int position);
  bool IsOutOfScreen(zen::GameObject* item) const;

  void OnBeginDrag(zen::PointerEventData& data);
  void OnDrag(zen::PointerEventData& data);
  void OnEndDrag(zen::PointerEventData& eventData);
  /// A finger on the row stops a glide.
  void OnPointerDown(zen::PointerEventData& data);
  /// A tap (no drag) on a side item centres it.
  void OnPointerClick(zen::PointerEventData& data);

  /// A quick flick moves at least one item: when the release glide would settle on the item that was
  /// centred as the drag began, the neighbour `delta` steps along the row is centred instead.
  void Flick(int delta);
  /// Centres item `index` (clamped), gliding there.
  void CenterOn(int index);

  bool initialized() const { return initializeDone; }
  bool isDraggingNow() const { return isDragging; }
  int centredIndex() const { return minItemNum; }
  /// The centred item, or null without a layout.
  zen::GameObject* centredItem() const;
  /// The item under a screen point (its own rectangle), or -1.
  int ItemIndexOf(zen::GameObject* hit) const;
  /// The release glide's speed now, content units per second (0 when not gliding).
  float glideSpeed() const { return gliding_ ? velocity_ : 0; }

 private:
  void SpacingPass(ScrollType type);
  void DistancePass(ScrollType type);
  float ContentPos() const;
  void SetContentPos(float v);
  int ItemAt(float contentPos) const;
  int Clamp(int index) const;

  ScrollType currentScrollType = ScrollType::Horizontal;
  std::vector<float> distance;
  bool isDragging = false;
  bool initializeDone = false;
  int itemDistance = 0;
  int minItemNum = 0;
  float currentSpacing = 0;
  zen::Ref<zen::Camera> cam;
  zen::Vec3 initialPos;

  float velocity_ = 0;
  float lastPos_ = 0;
  bool gliding_ = false;
  int target_ = -1;  // an item being centred by a tap or a flick
  int dragStartItem_ = 0;
};

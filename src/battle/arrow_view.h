// ArrowView: an archer's bow. It nocks an arrow from the pool, draws its string's middle to the
// drawing hand or rests it on the bow as the shot's animation events say, and shoots.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace zen {
class GameObject;
class LineRenderer;
class MessageTable;
class Transform;
}  // namespace zen

class ArrowColliderView;
class PlayerView;

/// On the bow.
class ArrowView : public zen::Behaviour {
 public:
  static void RegisterMessages(zen::MessageTable& t);

  zen::Ref<PlayerView> playerView;
  /// The bowstring: three points.
  zen::Ref<zen::LineRenderer> lineRenderer;
  /// Upper string end, middle rest point on the bow, lower string end.
  zen::Ref<zen::Transform> lineTransforms[3];
  zen::Ref<zen::Transform> rightHandTransform;
  /// Where the string's middle is now: the hand or the rest point.
  zen::Ref<zen::Transform> middleLine;
  zen::Ref<zen::GameObject> arrowPrefab;
  zen::Ref<ArrowColliderView> currentArrow;
  zen::Ref<zen::Transform> arrowHolder;

  void Start() override;
  /// The string follows its three points after the pose of the frame is set; hidden once dead.
  void LateUpdate() override;

  void SetMiddleLine(bool toHand);
  void SetMiddleLineToHand() { SetMiddleLine(true); }
  void SetMiddleLineToArrow() { SetMiddleLine(false); }
  /// Nocks a new arrow (an arrow still nocked goes back to the pool first).
  void LoadBow();
  void Shoot();
};

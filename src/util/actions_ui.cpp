// The UI forms of the timed actions: colour access to images and labels through weak references,
// so a routine whose image is destroyed stops writing to it.
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "util/actions.h"

namespace {

template <class G>
Actions::ColorAccess AccessOf(G* graphic) {
  if (!graphic) return {};
  zen::Ref<G> ref(graphic);
  auto last = std::make_shared<zen::Color>(graphic->color);
  return {[ref, last] {
            if (G* g = ref.get()) *last = g->color;
            return *last;
          },
          [ref](const zen::Color& c) {
            if (G* g = ref.get()) g->color = c;
          }};
}

// Nothing runs without a graphic; once it is destroyed, the access above drops the writes.
template <class G>
zen::Routine WhileAlive(zen::Ref<G> graphic, zen::Routine inner) {
  if (!graphic) co_return;
  co_await inner;
}

}  // namespace

zen::Routine Actions::FadeTo(zen::Image* image, float aValue, float duration) {
  return WhileAlive(zen::Ref<zen::Image>(image), FadeTo(AccessOf(image), aValue, duration));
}

zen::Routine Actions::FadeTo(zen::Text* text, float aValue, float duration) {
  return WhileAlive(zen::Ref<zen::Text>(text), FadeTo(AccessOf(text), aValue, duration));
}

zen::Routine Actions::ChangeColor(zen::Image* g, zen::Color targetColor, float duration) {
  return WhileAlive(zen::Ref<zen::Image>(g), ChangeColor(AccessOf(g), targetColor, duration));
}

zen::Routine Actions::Count(zen::Text* text, int count, float duration) {
  if (!text) return WhileAlive(zen::Ref<zen::Text>(), Count(TextSink{}, count, duration));
  zen::Ref<zen::Text> ref(text);
  return WhileAlive(ref, Count(TextSink([ref](const std::string& s) {
                                 if (zen::Text* t = ref.get()) t->SetText(s);
                               }),
                               count, duration));
}

// The shop catalogue file: parsed or refused, never a crash.
#include <cstdlib>

#include "economy/shop_catalogue.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (auto c = ShopCatalogue::Parse(fuzz::Text(data, size), "fuzz.json"))
    for (const auto& p : c->products)
      if (p.price < 0) std::abort();
  fuzz::EndRun();
  return 0;
}

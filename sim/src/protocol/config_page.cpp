// user/Config.cgi: configuration reads by category and item-by-item writes.
#include "sim/src/protocol/config_lines.h"
#include "sim/src/protocol/page.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

Answer Read(PageContext& page) {
  std::optional<std::string_view> category = page.query.Find("category");
  if (!category) return Refused(Refusal::kInvalid);
  Lines answer;
  // A category the device has no settings of is one it does not know.
  if (!ForEachConfigurationLine(page.state, *category,
                                [&](std::string_view key, std::string_view value) { answer.Add(key, value); })) {
    return Refused(Refusal::kUnknown);
  }
  return Accepted(answer);
}

// Every item must name a setting the device has, with a value it can keep;
// otherwise nothing is written.
Answer Write(PageContext& page) {
  bool any = false;
  for (const QueryItem& item : page.query.items()) {
    if (item.key == "action") continue;
    if (!page.state.settings.Has(item.key)) return Refused(Refusal::kUnknown);
    if (!IsLineSafe(item.value) || item.value.size() > 1024) return Refused(Refusal::kInvalid);
    any = true;
  }
  if (!any) return Refused(Refusal::kInvalid);
  for (const QueryItem& item : page.query.items()) {
    if (item.key != "action") page.state.settings.Put(item.key, item.value);
  }
  page.changed = true;
  return Accepted();
}

}  // namespace

Answer ConfigPage(PageContext& page) {
  if (page.Is("action", "get")) return Read(page);
  if (page.Is("action", "set")) return Write(page);
  return Refused(Refusal::kUnknown);
}

}  // namespace dvrsim

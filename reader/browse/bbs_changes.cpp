#include "reader/browse/bbs_changes.h"

namespace tavro {
namespace {

BbsChangeListener& Listener() {
  static BbsChangeListener listener;
  return listener;
}

}  // namespace

void SetBbsChangeListener(BbsChangeListener listener) { Listener() = std::move(listener); }

void ReportBbsChange(const std::string& directory, BbsChange change) {
  if (Listener()) Listener()(directory, change);
}

}  // namespace tavro

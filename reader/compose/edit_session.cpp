#include "reader/compose/edit_session.h"

#include <atomic>

namespace tavro {

EditSessionId NewEditSessionId() {
  static std::atomic<EditSessionId> last{0};
  EditSessionId id = ++last;
  if (id == 0) id = ++last;  // after 2^32 sessions the count wraps past 0
  return id;
}

}  // namespace tavro

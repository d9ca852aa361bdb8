#include "store/first_list_slot.hpp"

namespace vesk::store {

bool FirstList::begin() {
  std::lock_guard<std::mutex> hold(mu_);
  if (phase_ != Phase::Idle) return false;
  phase_ = Phase::Computing;
  return true;
}

void FirstList::finish(std::optional<util::TextPieces> text, ListStamp stamp) {
  {
    std::lock_guard<std::mutex> hold(mu_);
    if (text) {
      text_ = std::move(*text);
      stamp_ = stamp;
      phase_ = Phase::Ready;
    } else {
      phase_ = Phase::Done;
    }
  }
  changed_.notify_all();
}

std::optional<std::pair<util::TextPieces, ListStamp>> FirstList::take() {
  std::optional<std::pair<util::TextPieces, ListStamp>> out;
  {
    std::unique_lock<std::mutex> hold(mu_);
    // The computation is the same work the caller would do: waiting for it costs nothing extra.
    changed_.wait(hold, [this] { return phase_ != Phase::Computing; });
    if (phase_ == Phase::Ready) out.emplace(std::move(text_), stamp_);
    text_.clear();
    phase_ = Phase::Done;  // a warming that has not begun yet never will
  }
  changed_.notify_all();
  return out;
}

void FirstList::drop_after(std::chrono::milliseconds keep) {
  std::unique_lock<std::mutex> hold(mu_);
  changed_.wait_for(hold, keep, [this] { return phase_ == Phase::Done; });
  if (phase_ != Phase::Ready) return;
  text_.clear();  // its buffers go back
  phase_ = Phase::Done;
}

FirstList::Phase FirstList::phase() {
  std::lock_guard<std::mutex> hold(mu_);
  return phase_;
}

}  // namespace vesk::store

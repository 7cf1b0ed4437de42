// MenuRows: the rows a menu's bar visits, in order, with wrap-around both ways.
// Separator rows are simply not listed, so Down and Up step over them.
#pragma once

#include <vector>

#include "ui/keycode.h"

namespace zk {

class MenuRows {
 public:
  explicit MenuRows(std::vector<int> rows) : rows_(std::move(rows)) {}

  int row() const { return rows_[at_]; }
  int index() const { return at_; }
  void SetIndex(int index) { at_ = index; }
  void Next() { at_ = (at_ + 1) % static_cast<int>(rows_.size()); }
  void Previous() {
    at_ = (at_ + static_cast<int>(rows_.size()) - 1) % static_cast<int>(rows_.size());
  }
  // Down and Up move the bar; true when `key` was one of them.
  bool Move(KeyCode key) {
    if (key == kKeyDown) {
      Next();
    } else if (key == kKeyUp) {
      Previous();
    } else {
      return false;
    }
    return true;
  }

 private:
  std::vector<int> rows_;
  int at_ = 0;
};

}  // namespace zk

// A list that announces its changes: structural changes raise Updated, setting an element raises
// Changed with its index. Reading raises nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/scene/event.h"

/// List with change events.
template <class T>
class ObservedList {
 public:
  /// Raised after an element was set by index, with that index.
  zen::Event<void(int)> Changed;
  /// Raised after every structural change.
  zen::Event<void()> Updated;

  int Count() const { return int(items_.size()); }
  const T& operator[](int index) const { return items_[size_t(index)]; }
  /// Sets the element at `index`, then raises Changed(index).
  void Set(int index, T value) {
    items_[size_t(index)] = std::move(value);
    Changed.Invoke(index);
  }

  void Add(T item) {
    items_.push_back(std::move(item));
    Updated.Invoke();
  }
  /// Removes the first element equal to `item`; true when one was removed. Raises Updated either way.
  bool Remove(const T& item) {
    bool removed = false;
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if (*it == item) {
        items_.erase(it);
        removed = true;
        break;
      }
    Updated.Invoke();
    return removed;
  }
  void AddRange(const std::vector<T>& items) {
    items_.insert(items_.end(), items.begin(), items.end());
    Updated.Invoke();
  }
  /// Removes `count` elements from `index` on.
  void RemoveRange(int index, int count) {
    items_.erase(items_.begin() + index, items_.begin() + index + count);
    Updated.Invoke();
  }
  void Clear() {
    items_.clear();
    Updated.Invoke();
  }
  void Insert(int index, T item) {
    items_.insert(items_.begin() + index, std::move(item));
    Updated.Invoke();
  }
  void InsertRange(int index, const std::vector<T>& items) {
    items_.insert(items_.begin() + index, items.begin(), items.end());
    Updated.Invoke();
  }
  /// Removes every element matching `pred`; returns how many were removed.
  int RemoveAll(const std::function<bool(const T&)>& pred) {
    int n = int(std::erase_if(items_, pred));
    Updated.Invoke();
    return n;
  }

  typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<T> items_;
};

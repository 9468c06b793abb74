// A map from text to values that keeps insertion order.
//
// Decorator parameters and object values are listed in the order they were
// written, so every printed form is stable. Inserting a key that is already
// present replaces its value in place (the key keeps its first position).
// Small maps are searched linearly; larger ones keep a hash index, built when
// the map grows past the limit, so a decorator with many parameters stays
// linear. Lookups never modify the map: reading one from several threads is safe.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dialsmith_core {

template <typename V>
class OrderedMap {
 public:
  OrderedMap() = default;
  OrderedMap(const OrderedMap& other) : keys_(other.keys_), values_(other.values_) { rebuild_index(); }
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      keys_ = other.keys_;
      values_ = other.values_;
      rebuild_index();
    }
    return *this;
  }
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(OrderedMap&&) noexcept = default;

  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

  // Inserts or replaces; returns true when the key was new.
  bool insert_or_assign(std::string key, V value) {
    if (std::size_t i = find_index(key); i != npos) {
      values_[i] = std::move(value);
      return false;
    }
    if (index_) index_->emplace(key, keys_.size());
    keys_.push_back(std::move(key));
    values_.push_back(std::move(value));
    if (!index_ && keys_.size() > kLinearLimit) rebuild_index();
    return true;
  }

  const V* find(std::string_view key) const {
    std::size_t i = find_index(key);
    return i == npos ? nullptr : &values_[i];
  }
  V* find(std::string_view key) {
    std::size_t i = find_index(key);
    return i == npos ? nullptr : &values_[i];
  }
  bool contains(std::string_view key) const { return find_index(key) != npos; }

  // Entries in insertion order.
  const std::string& key_at(std::size_t i) const { return keys_[i]; }
  const V& value_at(std::size_t i) const { return values_[i]; }
  V& value_at(std::size_t i) { return values_[i]; }
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  static constexpr std::size_t kLinearLimit = 16;

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Index = std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>>;

  void rebuild_index() {
    index_.reset();
    if (keys_.size() <= kLinearLimit) return;
    index_ = std::make_unique<Index>();
    for (std::size_t i = 0; i < keys_.size(); ++i) index_->emplace(keys_[i], i);
  }

  std::size_t find_index(std::string_view key) const {
    if (!index_) {
      for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) return i;
      }
      return npos;
    }
    auto it = index_->find(key);
    return it == index_->end() ? npos : it->second;
  }

  std::vector<std::string> keys_;
  std::vector<V> values_;
  std::unique_ptr<Index> index_;
};

}  // namespace dialsmith_core

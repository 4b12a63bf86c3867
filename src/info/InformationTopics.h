#pragma once

#include <functional>
#include <map>
#include <string>

#include "report/IReport.h"

namespace velmora {

// Topics the information interpreter runs but does not know itself: the product probes fill
// this table at start-up, so that the interpreter never depends on them.
class InformationTopics {
 public:
  // Writes the topic's lines to the report; `iWrite` asks for the extended lines.
  using Topic = std::function<void(IReport* report, bool iWrite)>;

  void Add(const std::string& word, Topic topic) { topics_[word] = std::move(topic); }
  const Topic* Find(const std::string& word) const {
    const auto found = topics_.find(word);
    return found == topics_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, Topic> topics_;
};

}  // namespace velmora

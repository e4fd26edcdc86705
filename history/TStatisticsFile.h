#pragma once

#include "TStatistics.h"

#include <functional>
#include <string>
#include <utility>

// The statistics file of a player's own folder. Each change is read, made
// and written whole under the file's lock, so that a kill at any moment
// leaves the figures as before or as after, and two games at once lose no
// count. A damaged file is set aside, never deleted, and counting starts
// again. Errors are EInOutError, as for the records file.
class TStatisticsFile {
  public:
    explicit TStatisticsFile(std::string FileName) : Name(std::move(FileName)) {}

    TStatistics Read();
    TStatistics Change(const std::function<void(TStatistics&)>& Apply);

    // The name a damaged file was kept under, once after it was set aside.
    std::string TakeDamagedName();

    const std::string& FileName() const { return Name; }

  private:
    TStatistics ReadHeld(int Handle, bool& SetAside);

    std::string Name;
    std::string Damaged;
};

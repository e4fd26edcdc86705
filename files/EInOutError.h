#pragma once

#include <stdexcept>
#include <string>

// The error of a failed text file operation, with the run-time library's code.
class EInOutError : public std::runtime_error {
  public:
    static constexpr int FileCannotBeReplaced = 103;
    static constexpr int InvalidNumericInput = 106;
    // No system's code: the file's lock was not had in time, or cannot be had at all.
    static constexpr int FileInUse = 1000;

    // The standard text for the code: its own for 106 and for a file in use,
    // "I/O error %d" for the others.
    explicit EInOutError(int Code) : EInOutError(Code, StandardText(Code)) {}
    EInOutError(int Code, const std::string& Text) : std::runtime_error(Text), ErrorCode(Code) {}

    static std::string StandardText(int Code)
    {
        if (Code == InvalidNumericInput) return "Invalid numeric input";
        if (Code == FileInUse) return "The records file is in use by another program.";
        return "I/O error " + std::to_string(Code);
    }

    int ErrorCode;
};

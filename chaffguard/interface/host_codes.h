// The numbers the plug-in and the mail server exchange through the interface
// block besides its layout (hostif.h): the indexes of the host values read
// with QueryHostValue and the priorities of HostLog lines.
#pragma once

namespace chaffguard::hostif {

// QueryHostValue(index)
inline constexpr int kValueQueueDir = 1;     // the default queue directory
inline constexpr int kValueHostName = 3;     // the server's host name
inline constexpr int kValueOwnerWindow = 6;  // the window owning the settings dialog
inline constexpr int kValueBaseDir = 8;      // the settings file and corvane.ini

// HostLog(0, priority, text)
inline constexpr int kLogNotice = 5;              // start-up, invalid addresses, errors
inline constexpr int kLogForeignCorrection = 20;  // a correction from a non-local sender

}  // namespace chaffguard::hostif

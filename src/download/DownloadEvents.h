#pragma once
// The six download events, posted on the main thread by the download manager and its tasks,
// and the keys of their user information.

namespace DownloadEvents {

// Object: the task. Keys: "bookID" or "serverID", "title", "message".
inline constexpr char kQVMsgDownloadBookStart[] = "QVMsgDownloadBookStart";
inline constexpr char kQVMsgDownloadBookWaiting[] = "QVMsgDownloadBookWaiting";
inline constexpr char kQVMsgDownloadBookPaused[] = "QVMsgDownloadBookPaused";
inline constexpr char kQVMsgDownlaodBookFinished[] = "QVMsgDownlaodBookFinished";
inline constexpr char kQVMsgDownloadBookFailed[] = "QVMsgDownloadBookFailed";
// No object. Keys: "bookID" or "serverID", "progress" (percent, 0 to 100).
inline constexpr char kQVMsgDownloadBookProgress[] = "QVMsgDownloadBookProgress";

inline constexpr char kBookIDKey[] = "bookID";
inline constexpr char kServerIDKey[] = "serverID";
inline constexpr char kTitleKey[] = "title";
inline constexpr char kMessageKey[] = "message";
inline constexpr char kProgressKey[] = "progress";

} // namespace DownloadEvents

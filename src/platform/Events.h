#pragma once
// The plain notification every object can send: "something happened to me".
#include <functional>

class TObject;

using TNotifyEvent = std::function<void(TObject* Sender)>;

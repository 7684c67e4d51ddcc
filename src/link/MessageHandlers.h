#pragma once

namespace bus {

// The queue engine's handlers of accepted frames, one per dispatch target.
// A handler reads the frame from the link's RxBuf and replies to FrameAddr
// through the link's senders. The defaults do nothing.
class MessageHandlers {
public:
    virtual ~MessageHandlers() = default;
    virtual void OnKeypadReady() {}
    virtual void OnNumberReport() {}
    virtual void OnNextKey() {}
    virtual void OnTransferKey() {}
    virtual void OnFinishKey() {}
    virtual void OnTicketKeys() {}
    virtual void OnRecallKey() {}
    virtual void OnAckXC() {}
    virtual void OnIgnoredCode() {}
};

} // namespace bus

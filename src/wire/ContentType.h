#pragma once

namespace tovik {

// What a received packet carries, from its "ct" header line; every binary audio
// header counts as Audio.
enum ContentType : int {
    ContentTypeNone = -1,
    ContentTypeJson = 0,     // "json": a command or reply with a JSON body
    ContentTypeAudio = 1,    // "a": a voice packet
    ContentTypeConfirm = 2,  // "confirm": a delivery confirmation
    ContentTypeSnka = 3,     // "snka": the supernode's keep-alive answer
    ContentTypeSnal = 4,     // "snal": the contact list changed on the server
    ContentTypeJpeg = 5,     // "image/jpeg": picture bytes from a media server
    ContentTypeClka = 6,     // "clka": the server checks that the client is alive
};

}  // namespace tovik

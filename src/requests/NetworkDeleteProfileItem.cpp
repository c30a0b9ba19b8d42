#include "requests/NetworkDeleteProfileItem.h"

namespace tovik {

NetworkDeleteProfileItem::NetworkDeleteProfileItem(std::shared_ptr<RequestClient> client, std::string name,
                                                   bool isChannel, int profileItemType)
    : NetworkDialogueToProfileServer(std::move(client), profileItemType, isChannel, std::move(name)) {
    setClassName("Tovik_NetworkDeleteProfileItem");
    setShouldSign(true);
    setJsonBody({{TovikProtocol::command(), profileItemType == kItemPicture ? TovikProtocol::deletePicture()
                                                                            : TovikProtocol::deleteVoice()}});
}

}  // namespace tovik

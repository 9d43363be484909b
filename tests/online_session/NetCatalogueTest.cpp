// The message catalogue against the layer's fixed sizes and the session's handlers.
#include <gtest/gtest.h>

#include <cstring>

#include "online/net/NetMessage.h"
#include "online/session/NetCatalogue.h"
#include "online/session/NetPlayManager.h"
#include "online_net/NetPipe.h"

using namespace nettest;

TEST(NetCatalogue, EveryIdHasTheLayersFixedSizeOrALengthField)
{
    netmsg::ResetFixedSizes();
    uint32_t count = 0;
    const netcat::SEntry* entries = netcat::Entries(count);
    ASSERT_GT(count, 80u);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const netcat::SEntry& e = entries[i];
        EXPECT_LT(e.m_uId, netmsg::kIds);
        if (i > 0)
        {
            EXPECT_GT(e.m_uId, previous) << "ascending and unique";
        }
        previous = e.m_uId;
        EXPECT_EQ(netmsg::FixedSize(e.m_uId), e.m_uFixed) << e.m_pszName;
        EXPECT_EQ(std::strncmp(e.m_pszName, "NETMSG_", 7), 0);
    }
    // Ids outside the catalogue have no fixed size either.
    for (uint32_t id = 0; id < netmsg::kIds; ++id)
        if (!netcat::Find(id))
        {
            EXPECT_EQ(netmsg::FixedSize(id), 0) << id;
        }
    EXPECT_EQ(netcat::Find(43)->m_eSender, netcat::kSession);
    EXPECT_EQ(netcat::Find(21), nullptr);
}

TEST(NetCatalogue, AnIdWithoutAHandlerIsParsedAndDropped)
{
    SPipePair pipe;
    SSeen seen;
    pipe.b->RegisterMsgHandler(87, SSeen::Handler, &seen, 0);
    // 35 (pairing) has no handler; the message after it in the packet still arrives.
    pipe.a->Send(0, Message(35, Counting(4), true));
    pipe.a->Send(0, Message(87, {}, true));
    pipe.a->AssemblePacket(pipe.NodeA());
    pipe.b->Receive();
    pipe.b->DispatchMessages();
    pipe.b->DeliverReliable();
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(pipe.b->GetMalformedMessages(), 0u);
}

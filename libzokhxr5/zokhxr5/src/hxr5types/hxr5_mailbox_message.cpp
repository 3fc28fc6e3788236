/*
 * Sets up a mailbox message's header with its type and size.
 */
#include "hxr5_mailbox_message.h"

HXR5MailboxMessage::HXR5MailboxMessage() : fHeader(HXR5_TYPE_MAILBOX, kSize) {}

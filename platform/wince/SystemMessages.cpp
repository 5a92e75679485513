/*
 * Supplies the system's message texts for a fixed set of error codes held in a constant table.
 * FormatMessageW accepts only the system source and finds the code with FindMessage. It then
 * copies the text into the caller's buffer, or into a LocalAlloc block whose address it stores
 * through the buffer argument.
 */
#include "wince/SystemMessages.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "wince/LocalMemory.h"

namespace {

struct SystemMessage {
  DWORD id;
  std::u16string_view text;
};

// The codes the platform sets, with the system's French texts.
constexpr SystemMessage kMessages[] = {
    {0, u"L'opération a réussi.\r\n"},
    {2, u"Le fichier spécifié est introuvable.\r\n"},
    {3, u"Le chemin d'accès spécifié est introuvable.\r\n"},
    {5, u"Accès refusé.\r\n"},
    {6, u"Descripteur non valide.\r\n"},
    {8, u"Espace de stockage insuffisant pour traiter cette commande.\r\n"},
    {13, u"Données non valides.\r\n"},
    {14, u"Mémoire insuffisante pour terminer cette opération.\r\n"},
    {87, u"Paramètre incorrect.\r\n"},
    {112, u"Espace insuffisant sur le disque.\r\n"},
    {122, u"La zone de données passée à un appel système est insuffisante.\r\n"},
    {123, u"La syntaxe du nom de fichier, de répertoire ou de volume est incorrecte.\r\n"},
    {126, u"Le module spécifié est introuvable.\r\n"},
    {127, u"La procédure spécifiée est introuvable.\r\n"},
    {183, u"Impossible de créer un fichier déjà existant.\r\n"},
    {1400, u"Handle de fenêtre non valide.\r\n"},
    {1410, u"La classe existe déjà.\r\n"},
    {1411, u"La classe n'existe pas.\r\n"},
    {1460, u"Cette opération a été interrompue car le délai d'attente a expiré.\r\n"},
    {1814, u"Le nom de ressource spécifié est introuvable dans le fichier image.\r\n"},
};

// A linear search, so the table's order does not matter; null for a code the table does not hold.
const SystemMessage* FindMessage(DWORD id) {
  const auto it = std::find_if(std::begin(kMessages), std::end(kMessages),
                               [id](const SystemMessage& message) { return message.id == id; });
  return it != std::end(kMessages) ? it : nullptr;
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/, LPWSTR buffer,
                     DWORD size, va_list* /*arguments*/) {
  // Every other source flag is refused, so source, languageId and arguments are never read.
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const SystemMessage* message = FindMessage(messageId);
  if (message == nullptr) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  const std::u16string_view text = message->text;
  const auto length = static_cast<DWORD>(text.size());
  WCHAR* target = buffer;
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // The block holds at least the text and its terminator, or size characters if that is more: a
    // 30-character text with size 0 gets 31 WCHARs.
    const std::size_t characters = std::max<std::size_t>(length + 1, size);
    target = static_cast<WCHAR*>(LocalAlloc(LPTR, characters * sizeof(WCHAR)));
    if (target == nullptr) {
      return 0;
    }
    *reinterpret_cast<LPWSTR*>(buffer) = target;
  } else if (size < length + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(target, text.data(), length * sizeof(WCHAR));
  target[length] = 0;
  // The count leaves out the terminator, and it is the same in both buffer modes.
  return length;
}

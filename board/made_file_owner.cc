#include "board/made_file_owner.h"

#include "platform/host_path.h"

MadeFileOwner PlanMadeFileOwner(Host& host, const std::string& hostPath) {
  MadeFileOwner made;
  const EntryFacts folder =
      host.Look(FolderOfHostPath(host.Conventions(), hostPath), LookAt::Target);
  if (folder.Kind != FileType::Folder) return made;
  if (!host.MayGiveOwnerAndGroup(folder.Owner, folder.Group)) return made;
  made.FolderOwner = true;
  made.Owner = folder.Owner;
  made.Group = folder.Group;
  return made;
}

bool GiveFolderOwnerToMadeFile(Host& host, int file, const std::string& hostPath) {
  const MadeFileOwner made = PlanMadeFileOwner(host, hostPath);
  if (!made.FolderOwner) return true;
  const EntryFacts facts = host.Describe(file);
  if (facts.Owner == made.Owner && facts.Group == made.Group) return true;
  // The folder was looked at by name after the file was made in it: only
  // while the name still leads to the file made is that folder the one
  // that holds it. Otherwise the file stays as the host made it.
  const EntryFacts named = host.Look(hostPath, LookAt::TargetClosely);
  if (named.Kind != FileType::RegularFile || named.Volume != facts.Volume ||
      named.FileId != facts.FileId) {
    return false;
  }
  EntryFacts like = facts;
  like.Owner = made.Owner;
  like.Group = made.Group;
  return host.GiveOwnerAndMode(file, like);
}

A drive that hangs: busy never falls after the set-up's restore, so its
seek wait times out ("Drive not ready", the code of a busy time-out) with
every register reading as the busy status. After YES to go on, FORMAT's
restore finds the drive not ready at its task-file load, the same code
by the other way, and the command ends; EXIT ends the program, in moments.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh rivuzaz-disk fault disk.img hang
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@args --disk0 disk.img
@timeout 20
@stdin



1


y
FORMAT 0
YES
EXIT
@stdout
@include banner
@include setup_cmd_disks
Do you want to continue (Y/N) [NO]: 
@include help
Cmd: Are you sure (YES/NO) [NO]: 
Cmd: \
@stderr
\aDrive not ready error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
080h	080h	080h	080h	080h	080h	080h	080h
\aDrive restore failed
\aDrive not ready error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
080h	080h	080h	080h	080h	080h	080h	080h
\aDrive restore failed
@status 0

Seek complete never comes: the set-up's restore ends with "Seek error"
and its register dump; after YES to go on, FORMAT tries the restore again
and stops with the same report, and RDCHK does too; EXIT ends the program.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh rivuzaz-disk fault disk.img seek-error
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@args --disk0 disk.img
@timeout 20
@stdin



1


y
FORMAT 0
YES
RDCHK 0
EXIT
@stdout
@include banner
@include setup_cmd_disks
Do you want to continue (Y/N) [NO]: 
@include help
Cmd: Are you sure (YES/NO) [NO]: 
Cmd: 
Cmd: \
@stderr
\aSeek error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	000h	000h	000h	000h	0a0h	040h
\aDrive restore failed
\aSeek error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	000h	000h	000h	000h	0a0h	040h
\aDrive restore failed
\aSeek error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	000h	000h	000h	000h	0a0h	040h
\aDrive restore failed
@status 0

--strict at an error message: a mistyped command stops the session before
the next prompt; it ends as at the end of its input (EXIT's save, here of
an unchanged table), so the CLEARAST after it is never read.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@args --disk0 disk.img --strict --echo
@stdin



1


FORMT ALL
CLEARAST
EXIT
@check rivuzaz-disk show disk.img | grep -qx '  cylinder 0 head 0 to cylinder 29 head 3: unformatted'
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 

Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 

Disk configuration filename [RIVUZAZ.CNF]: 
Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: 1

Update Hard Disk driver file (Y/N) [NO]: 

Update Power Down program file (Y/N) [NO]: 

@include help
Cmd: FORMT ALL
@stderr
\aCommand error
rivuzaz: --strict: stopped at "Command error"
@status 4

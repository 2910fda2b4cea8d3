A drive that never finds track 0 on a prepared disk: the restore itself
passes its seek wait, so the error shows at the first decode of the error
register, "Restore error" (track 0 not found, 002h) when set-up reads block
0's table; DUMP reports it and returns, FORMAT reports it on the first
track and stops, RDCHK reports it and aborts, and EXIT does not save.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk fault disk.img restore-error
@args --disk0 disk.img
@stdin



1


DUMP 3 1 2
FORMAT 1
YES
RDCHK 1
EXIT
@check rivuzaz-disk show disk.img | grep -q 'no bad-sector table record' || rivuzaz-disk show disk.img | grep -qx '  0 entries'
@stdout

       Hard Disk Utility Program Version 3.4  (11/13/85)
rivuzaz: hard disk preparation for MS-DOS - format, surface check, bad sectors

Program configuration:
            
	MS-DOS version All Operating System
	          KVX Hard Disk System

Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
Commands:

BADSECTOR t h s		Add indicated sector to AST
CHANGE			Change removable disk cartridge
CLEARAST		Clear AST
DISPLAY			Display current parameters, bad sector list
DRIVE n			Select drive n for subsequent operations
DUMP t h s		Dump disk sector in hex
FORMAT lunit		Format logical disk(s)
INIT lunit		Initialize logical disk(s) for MS-DOS
SKEW n			Set system area skew value
RDCHK lunit		Read only test for bad sectors of logical disk(s)
WRTCHK lunit		Write/read test for bad sectors
HELP			Display this message
EXIT			Exit from this program

    lunit represents one or more logical unit numbers and may be specified
    by listing the desired units separated by spaces.  ALL will cause all
    logical units to be processed.

Cmd: 
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 1...
\rCyl:   8
Cmd: 
Checking logical drive 1...
\rCyl:   8
Bad sector at Cyl 8, Head 0, Sector 0: 
Cmd: \
@stderr
\aRestore error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	002h	000h	002h	003h	000h	0a1h	051h
\aRestore error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	002h	011h	00eh	008h	000h	0a0h	051h
\aFormat error - aborting
\aAST invalid, can't append to AST
\aRestore error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	002h	011h	000h	008h	000h	0a0h	051h
** Aborting **
@status 0
